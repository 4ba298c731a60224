// Replaces a file as a whole: the new content goes to a temporary file in
// the same directory, which is renamed over the target only once every
// byte of it is written and on disk. At every moment, also after a crash or
// a kill, the target is either its old content or its complete new one.
//
// Usage: open(), write to stream(), commit(). Until commit() succeeds the
// target is untouched; if any step fails, or the AtomicFile is destroyed
// without a successful commit(), the temporary file is removed. A failure
// names its step and the system's reason ("rename: Permission denied").
//
// The temporary file is named after the target: "<target>.tmp-" and six
// characters from A-Z, a-z and 0-9. A save killed before its rename leaves
// one behind; removeLeftovers() clears them, and only them.
//
// stream() writes through an OutputBuffer that only commit() drains.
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

    // The stream that fills the temporary file; valid after open().
    std::ostream& stream();

    // Writes out the buffer, gives the file the target's permission bits
    // (or those a newly created file would get), flushes it to disk,
    // renames it over the target and flushes the directory. Fails at any
    // failed step, including an earlier write.
    Status commit();

    // True when `name` is that of a temporary file for a target named
    // `targetName` (both without a directory).
    static bool isTemporaryName(std::string_view name, std::string_view targetName);

    // Removes every temporary file for `targetPath` left in its directory.
    // Removal is best effort: a leftover that cannot be removed stays.
    static void removeLeftovers(const std::string& targetPath);

private:
    // Throws the temporary file away and returns `status` with the name of
    // the step `what` before its reason.
    Status fail(const char* what, const Status& status);
    // Closes and removes the temporary file, if any; never throws.
    void discard() noexcept;

    std::string targetPath_;
    std::string tempPath_;
    NewFile file_;
    std::unique_ptr<OutputBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_ATOMICFILE_H
