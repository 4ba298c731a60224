#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/ErrnoPosix.h"
#include "platform/FileSystem.h"

namespace addressbook {
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Status renameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errnoStatus(errno);
    }
    return {};
}

Status checkReplaceable(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno == ENOENT ? Status() : errnoStatus(errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return errnoStatus(EACCES);
    }
    return {};
}

Status removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        return errnoStatus(errno);
    }
    return {};
}

Status listDirectory(const std::string& directory, std::vector<std::string>& names) {
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr) {
        return errnoStatus(errno);
    }
    names.clear();
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;  // readdir's end and its failure differ only here
    ::closedir(stream);
    if (error != 0) {
        return errnoStatus(error);
    }
    return {};
}

Status syncDirectory(const std::string& directory) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errnoStatus(errno);
    }
    // Some file systems cannot flush a directory (EINVAL); that is no failure.
    const bool synced = ::fsync(handle) == 0 || errno == EINVAL;
    const int syncErrno = errno;
    ::close(handle);
    if (!synced) {
        return errnoStatus(syncErrno);
    }
    return {};
}

std::optional<unsigned> permissionsOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return std::nullopt;
}

unsigned newFilePermissions() {
    // umask can only be read by setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
}  // namespace addressbook
