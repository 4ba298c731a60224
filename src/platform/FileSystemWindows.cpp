#include "platform/FileSystem.h"
#include "platform/SystemWindows.h"

namespace addressbook {
// A symbolic link takes a privilege most Windows users lack; the save
// replaces whatever the name leads to, a link included.
Status resolveLinks(const std::string& path, std::string& target) {
    target = path;
    return {};
}
}  // namespace addressbook
