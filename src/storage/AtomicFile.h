// Replaces a file of a BookDirectory as a whole: open(), write to stream(),
// commit(). The bytes go to a temporary file beside the target, named
// ".<target>.addressbook-" and six characters, which no person would choose;
// it is renamed over the target once on disk, so that even after a crash the
// target is its old content or all its new one. A failed step, or destruction
// without a commit, removes the temporary file; a failure names its step and
// the system's reason ("rename: Permission denied"). A save killed before its
// rename leaves its temporary file to removeLeftovers().
#ifndef ADDRESSBOOK_STORAGE_ATOMICFILE_H
#define ADDRESSBOOK_STORAGE_ATOMICFILE_H

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/OutputBuffer.h"
#include "platform/Status.h"

namespace addressbook {
class AtomicFile {
public:
    // `directory` must outlive this object.
    AtomicFile(const BookDirectory& directory, std::string targetName);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, exclusively.
    Status open();

    // Valid after open(); buffered until commit().
    std::ostream& stream();

    // Writes out the buffer, gives the file what the target carries
    // (BookDirectory::keepAttributes), syncs it, renames it over the target
    // and syncs the directory. Also fails for an earlier failed write. Fails
    // with kUnconfirmed when only the directory's sync failed: the target
    // then holds the new content, but it may not be on disk yet.
    Status commit();

    // As commit(), but renamed to `name`, or to `name` with "-2", "-3" and so
    // on, the first that is free, which `name` is set to; the target stays as
    // it is.
    Status commitBeside(std::string& name);

    // Whether `name` is a temporary file's for `targetName`.
    static bool isTemporaryName(std::string_view name, std::string_view targetName);

    // Removes the temporary files of `targetName` that are regular files
    // this user owns. Best effort: a leftover that cannot be removed stays.
    static void removeLeftovers(const BookDirectory& directory, const std::string& targetName);

private:
    // Drains, keeps the target's attributes, syncs and closes the file.
    Status finish();
    Status syncDirectory();
    // Discards the temporary file; `status` naming the step `what`.
    Status fail(const char* what, const Status& status);
    void discard() noexcept;

    const BookDirectory& directory_;
    std::string targetName_;
    std::string tempName_;
    NewFile file_;
    std::unique_ptr<OutputBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_ATOMICFILE_H
