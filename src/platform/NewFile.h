// A file created for writing under a name of its own that no other file
// has: the temporary file a save fills before it is renamed over the book.
//
// create() makes the file exclusively, readable and writable by its owner
// only, named `prefix` followed by exactly six characters from A-Z, a-z and
// 0-9 (so that leftovers can be recognised by name later). The object owns
// the open file; destroying it closes the file if still open, never throws
// and never removes the file: removing is the caller's decision.
#ifndef ADDRESSBOOK_PLATFORM_NEWFILE_H
#define ADDRESSBOOK_PLATFORM_NEWFILE_H

#include <cstddef>
#include <string>

#include "platform/Status.h"

namespace addressbook {
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file; on success `path` is its name (prefix + six
    // characters). Must not be called on an object that holds a file.
    Status create(const std::string& prefix, std::string& path);

    bool isOpen() const { return handle_ >= 0; }

    // Writes all `size` bytes, riding out short writes and interruptions.
    Status write(const char* data, std::size_t size);

    // Gives the file the permission bits `mode` (07777 at most).
    Status setPermissions(unsigned mode);

    // Returns once the file's content is on the storage device.
    Status syncToDisk();

    // Closes the file; the object then holds none, even on failure.
    Status close();

private:
    int handle_ = -1;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_NEWFILE_H
