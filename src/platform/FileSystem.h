// Names in the file system: where the book's file is, through its links.
#ifndef ADDRESSBOOK_PLATFORM_FILESYSTEM_H
#define ADDRESSBOOK_PLATFORM_FILESYSTEM_H

#include <string>

#include "platform/Status.h"

namespace addressbook {
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "/\\";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

// "." for a bare name, the root for a name in the root directory.
inline std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

inline std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr int kMaxLinkDepth = 40;  // as the system itself allows

// Sets `target` to the first name on the chain of symbolic links from `path`
// that is not a link, existing or not; a relative link is read against its
// own directory. Fails with "Too many levels of symbolic links" past
// kMaxLinkDepth. Windows takes `path` as it stands.
Status resolveLinks(const std::string& path, std::string& target);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILESYSTEM_H
