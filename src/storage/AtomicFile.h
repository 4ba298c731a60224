// Replaces a file as a whole: open(), write to stream(), commit(). The new
// content goes to a temporary file beside the target ("<target>.tmp-" and
// six characters from A-Z, a-z, 0-9), renamed over it once every byte is
// on disk; at every moment, a crash included, the target is its old
// content or its complete new one. A failed step, or destruction without
// commit(), removes the temporary file; a failure names its step and the
// system's reason ("rename: Permission denied"). A save killed before its
// rename leaves the temporary file; removeLeftovers() clears those.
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

    // Valid after open(); writes through an OutputBuffer that only
    // commit() drains.
    std::ostream& stream();

    // Writes out the buffer, gives the file the target's permission bits
    // (or a new file's), flushes it to disk, renames it over the target and
    // flushes the directory. Also fails for an earlier failed write.
    Status commit();

    // Whether `name` is a temporary file's for `targetName` (no directory).
    static bool isTemporaryName(std::string_view name, std::string_view targetName);

    // Best effort: a leftover that cannot be removed stays.
    static void removeLeftovers(const std::string& targetPath);

private:
    // Discards the temporary file; `status` with step `what` named.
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
