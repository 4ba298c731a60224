// An LD_PRELOAD shim that plants a subtler fault for the power-loss tests
// to catch: fsync of a directory returns success and does nothing, while
// fsync of a file goes through. A save's data is then durable but its
// rename is not.
#include <dlfcn.h>
#include <sys/stat.h>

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
        return 0;
    }
    return realSync()(fd);
}
