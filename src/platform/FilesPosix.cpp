#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/Files.h"
#include "platform/SystemPosix.h"

namespace addressbook {
ReadableFile::~ReadableFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

Status ReadableFile::open(const std::string& path) {
    // O_NONBLOCK: a FIFO would wait here for a writer; a regular file reads as before.
    handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle_ < 0) {
        return errnoStatus(errno);
    }
    struct stat info {};
    if (::fstat(handle_, &info) != 0) {
        return {Status::Kind::kOther, std::strerror(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return {Status::Kind::kOther, std::strerror(EISDIR)};
    }
    if (!S_ISREG(info.st_mode)) {
        return {Status::Kind::kOther, "not a regular file"};
    }
    sizeWhenOpened_ = static_cast<std::uint64_t>(info.st_size);
    return {};
}

Status ReadableFile::read(char* data, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t done = ::read(handle_, data, size);
        if (done >= 0) {
            got = static_cast<std::size_t>(done);
            return {};
        }
        if (errno != EINTR) {
            got = 0;
            return {Status::Kind::kOther, std::strerror(errno)};
        }
    }
}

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
    path = std::move(pattern);
    return {};
}

Status NewFile::write(const char* data, std::size_t size) { return writeAll(handle_, data, size); }

Status NewFile::setPermissions(unsigned mode) {
    return checked(::fchmod(handle_, static_cast<mode_t>(mode)));
}

Status NewFile::syncToDisk() { return checked(::fsync(handle_)); }
Status NewFile::close() { return checked(::close(std::exchange(handle_, -1))); }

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
