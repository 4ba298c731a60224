#include "storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <streambuf>
#include <utility>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// Writes all of [data, data + size) to `fd`, riding out short writes and
// interruptions. False with errno set on failure.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The directory part of `path`, for flushing the rename to disk.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Permission bits for the new file: those of the file it replaces, or, if
// there is none yet, those that creating it would give under the umask.
mode_t permissionsFor(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// A stream buffer over the temporary file's descriptor. sync() is left a
// no-op on purpose: a record flushes every line, and a write per line would
// cost a system call each; commit() drains the buffer instead.
class AtomicFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), space_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
        resetSpace();
    }

    // Writes out what is buffered. False (errno kept) if this or any earlier
    // write failed.
    bool drain() {
        if (failedErrno_ != 0) {
            errno = failedErrno_;
            return false;
        }
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        resetSpace();
        if (!writeAll(fd_, space_.get(), size)) {
            failedErrno_ = errno;
            return false;
        }
        return true;
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    void resetSpace() { setp(space_.get(), space_.get() + kBufferSize); }

    int fd_;
    // Left uninitialised: a small book touches only the pages it fills.
    std::unique_ptr<char[]> space_;
    int failedErrno_ = 0;
};

AtomicFile::AtomicFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    std::string pattern = targetPath_ + ".tmp-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        return fail("create a temporary file");
    }
    tempPath_ = std::move(pattern);
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

std::ostream& AtomicFile::stream() { return *stream_; }

bool AtomicFile::commit() {
    if (fd_ < 0) {
        return false;
    }
    if (!buffer_->drain()) {
        return fail("write");
    }
    if (::fchmod(fd_, permissionsFor(targetPath_)) != 0) {
        return fail("set permissions");
    }
    if (::fsync(fd_) != 0) {
        return fail("flush to disk");
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return fail("close");
    }
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        return fail("rename");
    }
    tempPath_.clear();
    // The rename is durable only once the directory is on disk too. Some
    // file systems cannot flush a directory (EINVAL); that is no failure.
    const int dir = ::open(directoryOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return fail("open the directory");
    }
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const int syncErrno = errno;
    ::close(dir);
    if (!synced) {
        errno = syncErrno;
        return fail("flush the directory");
    }
    return true;
}

bool AtomicFile::fail(const char* what) {
    error_ = std::string(what) + ": " + std::strerror(errno);
    discard();
    return false;
}

void AtomicFile::discard() {
    stream_.reset();
    buffer_.reset();
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
