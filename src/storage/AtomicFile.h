// Replaces a file as a whole: open(), write to stream(), commit(). The bytes
// go to a temporary file beside the target ("<target>.tmp-" and NewFile's
// six characters), renamed over it once on disk: even after a crash the
// target is its old content or all its new one. A failed step, or
// destruction without commit(), removes the temporary file; a failure names
// its step and the system's reason ("rename: Permission denied"). A save
// killed before its rename leaves its temporary file to removeLeftovers().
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
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, exclusively.
    Status open();

    // Valid after open(); buffered until commit().
    std::ostream& stream();

    // Writes out the buffer, gives the file the target's permission bits
    // (or a new file's under the umask), syncs it, renames it over the
    // target and syncs the directory. Also fails for an earlier failed write.
    Status commit();

    // Whether `name` is a temporary file's for `targetName` (no directory).
    static bool isTemporaryName(std::string_view name, std::string_view targetName);

    // Best effort: a leftover that cannot be removed stays.
    static void removeLeftovers(const std::string& targetPath);

private:
    // Discards the temporary file; `status` naming the step `what`.
    Status fail(const char* what, const Status& status);
    void discard() noexcept;

    std::string targetPath_;
    std::string tempPath_;
    NewFile file_;
    std::unique_ptr<OutputBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_ATOMICFILE_H
