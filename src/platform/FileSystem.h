// Operations on names in the file system, for replacing the data file as a
// whole. Paths are relative to the working directory or absolute, parts
// separated by '/' (on Windows '\' too).
#ifndef ADDRESSBOOK_PLATFORM_FILESYSTEM_H
#define ADDRESSBOOK_PLATFORM_FILESYSTEM_H

#include <optional>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace addressbook {
// "." for a bare name, "/" for a name in the root directory.
std::string directoryOf(const std::string& path);
// The part after the last separator.
std::string fileNameOf(const std::string& path);

// Renames `from` over `to`, in the same directory, in one step: at no moment
// is there no file named `to`.
Status renameFile(const std::string& from, const std::string& to);
// Removes a file, not a directory; a missing one fails with kNotFound.
Status removeFile(const std::string& path);
// Sets `names` to the names in `directory` but "." and "..", in no order.
Status listDirectory(const std::string& directory, std::vector<std::string>& names);
// Makes a rename inside `directory` survive a crash. Succeeds where a
// directory cannot be flushed.
Status syncDirectory(const std::string& directory);

// Fails with "Permission denied" when the file `path` leads to exists and
// this process may not write it, or its permission bits (on Windows, its
// read-only attribute) let nobody write it: a book made read-only is kept,
// even by the superuser, as editors keep it.
Status checkReplaceable(const std::string& path);
// The permission bits (07777) of the regular file `path` leads to, if any.
std::optional<unsigned> permissionsOf(const std::string& path);
// The bits a new file gets: 0666 less the process's file-creation mask.
unsigned newFilePermissions();

// The most links followed from one name, as the system itself allows.
constexpr int kMaxLinkDepth = 40;

// Sets `target` to the first name on the chain of symbolic links from `path`
// that is not a link, whatever it is or whether it exists; a relative link
// is read against its own directory. Fails with "Too many levels of
// symbolic links" past kMaxLinkDepth. Windows takes `path` as it stands.
Status resolveLinks(const std::string& path, std::string& target);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILESYSTEM_H
