/*
 * Turns the outcome of POSIX calls into Status values: a failed call's errno is sorted into a kind
 * and paired with strerror's text, and the write loop reports its failures through the same
 * conversion.
 */
#include "platform/SystemPosix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace addressbook {
Status errnoStatus(int error) {
    Status::Kind kind = Status::Kind::kOther;
    if (error == ENOENT) {
        kind = Status::Kind::kNotFound;
    } else if (error == EWOULDBLOCK || error == EAGAIN) {
        kind = Status::Kind::kInUse;
    }
    return {kind, std::strerror(error)};
}

// errno is read here, so pass the system call's result directly, before another call can change
// it.
Status checked(int result) { return result == 0 ? Status() : errnoStatus(errno); }

Status writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errnoStatus(errno);
        }
        data += written;
        // After a short write of 3 of 10 bytes, the next pass starts at the fourth with 7 left.
        size -= static_cast<std::size_t>(written);
    }
    return {};
}
}  // namespace addressbook
