// Replaces a file as a whole: the new content goes to a temporary file in
// the same directory, which is renamed over the target only once every
// byte of it is written and on disk. At every moment, also after a crash or
// a kill, the target is either its old content or its complete new one.
//
// Usage: open(), write to stream(), commit(). Until commit() succeeds the
// target is untouched; if any step fails, or the AtomicFile is destroyed
// without a successful commit(), the temporary file is removed and error()
// says what went wrong.
//
// The temporary file is named after the target: "<target>.tmp-" and six
// characters from A-Z, a-z and 0-9. A save killed before its rename leaves
// one behind; removeLeftovers() clears them, and only them.
//
// stream() is a text stream: each newline written to it reaches the file
// as the platform's line end (platform/LineEnd.h), every other byte as it
// is. Writes are gathered in a large buffer. Flushing stream() (each line end
// of a record flushes it) does not reach the file; commit() does.
#ifndef ADDRESSBOOK_STORAGE_ATOMICFILE_H
#define ADDRESSBOOK_STORAGE_ATOMICFILE_H

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/NewFile.h"
#include "platform/Status.h"

class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, exclusively. False on failure.
    bool open();

    // The stream that fills the temporary file; valid after open().
    std::ostream& stream();

    // Writes out the buffer, gives the file the target's permission bits
    // (or those a newly created file would get), flushes it to disk,
    // renames it over the target and flushes the directory. False on
    // failure of any step, including any earlier write.
    bool commit();

    // True when `name` is that of a temporary file for a target named
    // `targetName` (both without a directory).
    static bool isTemporaryName(std::string_view name, std::string_view targetName);

    // Removes every temporary file for `targetPath` left in its directory.
    // Removal is best effort: a leftover that cannot be removed stays.
    static void removeLeftovers(const std::string& targetPath);

    // Why the last step failed: the failing operation and the system's
    // reason. Empty while nothing has failed.
    const std::string& error() const { return error_; }

private:
    class Buffer;

    // Records the failure of `what` for the reason `status` gives, throws
    // the temporary file away and returns false.
    bool fail(const char* what, const Status& status);
    // Closes and removes the temporary file, if any; never throws.
    void discard() noexcept;

    std::string targetPath_;
    std::string tempPath_;
    NewFile file_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
};

#endif  // ADDRESSBOOK_STORAGE_ATOMICFILE_H
