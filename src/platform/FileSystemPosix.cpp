#include <sys/stat.h>

#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SystemPosix.h"

namespace addressbook {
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
