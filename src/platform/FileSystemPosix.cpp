#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/SystemPosix.h"

namespace addressbook {
Status renameFile(const std::string& from, const std::string& to) {
    return checked(::rename(from.c_str(), to.c_str()));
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

Status removeFile(const std::string& path) { return checked(::unlink(path.c_str())); }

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
    return error != 0 ? errnoStatus(error) : Status();
}

Status syncDirectory(const std::string& directory) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errnoStatus(errno);
    }
    const bool synced = ::fsync(handle) == 0 || errno == EINVAL;  // EINVAL: cannot be flushed
    const int syncErrno = errno;
    ::close(handle);
    return synced ? Status() : errnoStatus(syncErrno);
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

Status resolveLinks(const std::string& path, std::string& target) {
    std::string name = path;
    for (int depth = 0;; ++depth) {
        struct stat info {};
        const bool found = ::lstat(name.c_str(), &info) == 0;
        if (!found && errno != ENOENT) {
            return errnoStatus(errno);
        }
        if (!found || !S_ISLNK(info.st_mode)) {
            break;  // not a link, or a link to nothing, which the save creates
        }
        if (depth == kMaxLinkDepth) {
            return errnoStatus(ELOOP);
        }
        // st_size is the link's length, but may be 0 on some file systems.
        std::vector<char> text(static_cast<std::size_t>(info.st_size) + 256);
        const ssize_t length = ::readlink(name.c_str(), text.data(), text.size());
        if (length < 0) {
            return errnoStatus(errno);
        }
        if (static_cast<std::size_t>(length) == text.size()) {
            return errnoStatus(ENAMETOOLONG);  // the link grew while being read
        }
        std::string next(text.data(), static_cast<std::size_t>(length));
        if (next.empty()) {
            return errnoStatus(ENOENT);
        }
        if (next.front() != '/') {
            next.insert(0, name, 0, name.rfind('/') + 1);  // the link's directory, if any
        }
        name = std::move(next);
    }
    target = std::move(name);
    return {};
}
}  // namespace addressbook
