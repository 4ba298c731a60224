// Operations on names in the file system, for replacing the data file whole.
#ifndef ADDRESSBOOK_PLATFORM_FILESYSTEM_H
#define ADDRESSBOOK_PLATFORM_FILESYSTEM_H

#include <optional>
#include <string>
#include <vector>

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

// Renames `from` over `to` (one directory) in one step: `to` never goes missing.
Status renameFile(const std::string& from, const std::string& to);
// Removes a file, not a directory; a missing one fails with kNotFound.
Status removeFile(const std::string& path);
// Sets `names` to the names in `directory` but "." and "..", in no order.
Status listDirectory(const std::string& directory, std::vector<std::string>& names);
// Makes a rename in `directory` survive a crash; succeeds where it cannot be flushed.
Status syncDirectory(const std::string& directory);

// Fails with "Permission denied" when the file `path` leads to may not be
// written by this process, or by anyone (permission bits, on Windows the
// read-only attribute): a book made read-only is kept, even by the superuser.
Status checkReplaceable(const std::string& path);
// The permission bits (07777) of the regular file `path` leads to, if any.
std::optional<unsigned> permissionsOf(const std::string& path);
// The bits a new file gets: 0666 less the process's file-creation mask.
unsigned newFilePermissions();

constexpr int kMaxLinkDepth = 40;  // as the system itself allows

// Sets `target` to the first name on the chain of symbolic links from `path`
// that is not a link, existing or not; a relative link is read against its
// own directory. Fails with "Too many levels of symbolic links" past
// kMaxLinkDepth. Windows takes `path` as it stands.
Status resolveLinks(const std::string& path, std::string& target);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILESYSTEM_H
