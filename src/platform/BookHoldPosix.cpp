/*
 * Holds a directory by an exclusive flock() on a descriptor that stays open as long as the hold
 * does; closing it gives the lock up.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/BookHold.h"
#include "platform/SystemPosix.h"

namespace addressbook {
BookHold::~BookHold() { release(); }

Status BookHold::acquire(const std::string& directory) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errnoStatus(errno);
    }
    int locked = 0;
    do {
        locked = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close() may overwrite errno, and EWOULDBLOCK must reach
        // errnoStatus() to be reported as kInUse.
        const int error = errno;
        ::close(handle);
        return errnoStatus(error);
    }
    handle_ = handle;
    return {};
}

void BookHold::release() {
    if (handle_ >= 0) {
        ::close(std::exchange(handle_, -1));
    }
}
}  // namespace addressbook
