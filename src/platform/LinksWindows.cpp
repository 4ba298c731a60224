#include "platform/Links.h"

namespace addressbook {
// Creating a symbolic link on Windows takes a privilege most users lack,
// and the book's name is taken as it stands: the save replaces whatever
// "data.txt" names, a link included, by the new file.
Status resolveLinks(const std::string& path, std::string& target) {
    target = path;
    return {};
}
}  // namespace addressbook
