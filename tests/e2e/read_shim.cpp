// An LD_PRELOAD shim that makes reading data.txt fail part of the way
// through, as a failing disk would: once ADDRESSBOOK_SHIM_READ_LIMIT bytes
// of a file whose name ends in "/data.txt" have been read, every further
// read of it fails with EIO. Reads of anything else pass through.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using ReadFunction = ssize_t (*)(int, void*, std::size_t);

ReadFunction realRead() {
    static const auto real = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    return real;
}

bool isDataFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char name[4096];
    const ssize_t length = ::readlink(link, name, sizeof name);
    return length > 0 &&
           std::string_view(name, static_cast<std::size_t>(length)).ends_with("/data.txt");
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
    static const char* const limitText = std::getenv("ADDRESSBOOK_SHIM_READ_LIMIT");
    static std::size_t given = 0;
    if (limitText == nullptr || !isDataFile(fd)) {
        return realRead()(fd, buffer, count);
    }
    const auto limit = static_cast<std::size_t>(std::strtoull(limitText, nullptr, 10));
    if (given >= limit) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = realRead()(fd, buffer, std::min(count, limit - given));
    if (got > 0) {
        given += static_cast<std::size_t>(got);
    }
    return got;
}
