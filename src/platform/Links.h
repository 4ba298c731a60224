// Following a name through symbolic links to what it finally names.
#ifndef ADDRESSBOOK_PLATFORM_LINKS_H
#define ADDRESSBOOK_PLATFORM_LINKS_H

#include <string>

#include "platform/Status.h"

namespace addressbook {
// The most links followed from one name before giving up, as the system
// itself does.
constexpr int kMaxLinkDepth = 40;

// Follows `path` while it names a symbolic link, up to kMaxLinkDepth links,
// and sets `target` to the first name on the way that is not a link: a
// file, a directory, anything else, or nothing at all (a link to nothing
// ends at the name it points to). A relative link is read against the
// directory of the link that holds it. `path` itself when it is no link.
// Fails with "Too many levels of symbolic links" on a longer chain or a
// loop, or with the system's reason when a link cannot be looked at.
Status resolveLinks(const std::string& path, std::string& target);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_LINKS_H
