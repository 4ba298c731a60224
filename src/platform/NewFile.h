// The temporary file a save fills before renaming it over the book. Made
// exclusively, for its owner only, and named a prefix and six characters
// from [A-Za-z0-9], so that leftovers can be told by name. Owns the open
// file; destruction closes it but never removes it: that is the caller's
// decision.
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

    // Sets `path` to the new file's name. Only on an object holding none.
    Status create(const std::string& prefix, std::string& path);
    bool isOpen() const { return handle_ >= 0; }
    Status write(const char* data, std::size_t size);  // all of it
    Status setPermissions(unsigned mode);              // 07777 at most
    Status syncToDisk();                               // returns once the content is on the device
    Status close();  // the object holds no file after, even on failure

private:
    int handle_ = -1;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_NEWFILE_H
