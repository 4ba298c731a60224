#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/ErrnoPosix.h"
#include "platform/NewFile.h"

namespace addressbook {
NewFile::~NewFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

Status NewFile::create(const std::string& prefix, std::string& path) {
    // mkstemp replaces exactly these six characters from [A-Za-z0-9] and
    // opens the file O_EXCL with mode 0600.
    std::string pattern = prefix + "XXXXXX";
    handle_ = ::mkstemp(pattern.data());
    if (handle_ < 0) {
        return errnoStatus(errno);
    }
    path = std::move(pattern);
    return {};
}

Status NewFile::write(const char* data, std::size_t size) { return writeAll(handle_, data, size); }

Status NewFile::setPermissions(unsigned mode) {
    if (::fchmod(handle_, static_cast<mode_t>(mode)) != 0) {
        return errnoStatus(errno);
    }
    return {};
}

Status NewFile::syncToDisk() {
    if (::fsync(handle_) != 0) {
        return errnoStatus(errno);
    }
    return {};
}

Status NewFile::close() {
    if (::close(std::exchange(handle_, -1)) != 0) {
        return errnoStatus(errno);
    }
    return {};
}
}  // namespace addressbook
