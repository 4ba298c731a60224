// Operations on names in the file system, for replacing the data file as a
// whole. Paths are the program's own: relative to the working directory or
// absolute, '/' separating the parts.
#ifndef ADDRESSBOOK_PLATFORM_FILESYSTEM_H
#define ADDRESSBOOK_PLATFORM_FILESYSTEM_H

#include <optional>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace addressbook {
// The directory part of `path`: "." for a bare name, "/" for a name in the
// root directory.
std::string directoryOf(const std::string& path);

// The last part of `path`, after the last separator.
std::string fileNameOf(const std::string& path);

// Renames `from` to `to`, replacing any file `to` names in one step: at no
// moment is there no file named `to`. Both are in the same directory.
Status renameFile(const std::string& from, const std::string& to);

// Removes the file `path` names (not a directory). A missing file fails
// with kNotFound.
Status removeFile(const std::string& path);

// Sets `names` to the names in `directory`, "." and ".." left out, in no
// particular order.
Status listDirectory(const std::string& directory, std::vector<std::string>& names);

// Makes the directory's list of names durable on the storage device, so a
// rename inside it survives a crash. A file system that cannot flush a
// directory counts as success.
Status syncDirectory(const std::string& directory);

// Whether the file `path` names (following links) may be replaced: fails
// with the reason "Permission denied" when it exists and either this
// process may not write it or its permission bits (on Windows, its
// read-only attribute) let nobody write it, so that a book made read-only
// is kept as it is even for the superuser, as editors keep it. A missing
// file may be replaced.
Status checkReplaceable(const std::string& path);

// The permission bits (07777) of the regular file `path` names, following
// links; none when there is no such regular file.
std::optional<unsigned> permissionsOf(const std::string& path);

// The permission bits a newly created file gets in this process: 0666 less
// the process's file-creation mask.
unsigned newFilePermissions();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILESYSTEM_H
