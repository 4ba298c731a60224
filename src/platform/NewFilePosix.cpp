/*
 * Fills and closes a save's temporary file through one POSIX descriptor, which create() sets and
 * the other calls work on.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/NewFile.h"
#include "platform/SystemPosix.h"

namespace addressbook {
NewFile::~NewFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

Status NewFile::create(const std::string& prefix, std::string& path) {
    // mkstemp fills in exactly these six from [A-Za-z0-9], O_EXCL, mode 0600.
    std::string pattern = prefix + "XXXXXX";
    handle_ = ::mkstemp(pattern.data());
    if (handle_ < 0) {
        return errnoStatus(errno);
    }
    // Reached only on success: a failed create leaves the caller's `path` as it was.
    path = std::move(pattern);
    return {};
}

Status NewFile::write(const char* data, std::size_t size) { return writeAll(handle_, data, size); }

Status NewFile::setPermissions(unsigned mode) {
    return checked(::fchmod(handle_, static_cast<mode_t>(mode)));
}

Status NewFile::syncToDisk() { return checked(::fsync(handle_)); }

// handle_ is -1 before the system closes the descriptor, so the destructor never closes it twice.
Status NewFile::close() { return checked(::close(std::exchange(handle_, -1))); }
}  // namespace addressbook
