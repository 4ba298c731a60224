// An LD_PRELOAD shim for a disk that fails to flush a directory: fsync of a
// directory fails with EIO, after the rename it was to make durable has
// happened. fsync of anything else passes through.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

using SyncFunction = int (*)(int);

SyncFunction realSync() {
    static const auto real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fsync"));
    return real;
}

}  // namespace

extern "C" int fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EIO;
        return -1;
    }
    return realSync()(fd);
}
