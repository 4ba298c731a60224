/*
 * Opens the book first and judges it afterwards through the descriptor, so the type and size
 * checked belong to the very file read() takes its bytes from. A file refused after opening stays
 * in handle_ until the destructor closes it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/ReadableFile.h"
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
    // Only a call that a signal interrupted before any byte came is repeated; a short count goes
    // back as it is, so less than `size` does not mean the end.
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
}  // namespace addressbook
