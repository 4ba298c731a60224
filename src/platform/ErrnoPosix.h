// What the POSIX sources share: turning errno into a Status, and writing a
// whole buffer to a descriptor. Not part of the platform interface: only
// *Posix.cpp files include it.
#ifndef ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H
#define ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H

#include <cstddef>

#include "platform/Status.h"

namespace addressbook {
// A failed Status for the error number `error`: ENOENT is kNotFound, EWOULDBLOCK is kInUse,
// everything else kOther; the reason is strerror's text.
Status errnoStatus(int error);

// Writes all `size` bytes to `fd`, riding out short writes and
// interruptions.
Status writeAll(int fd, const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H
