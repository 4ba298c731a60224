// What the *Posix.cpp sources share; no part of the platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H
#define ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H

#include <cstddef>

#include "platform/Status.h"

namespace addressbook {
// ENOENT is kNotFound, EWOULDBLOCK kInUse, the rest kOther; strerror's text.
Status errnoStatus(int error);
// Success for a call that returned 0, else errnoStatus(errno).
Status checked(int result);
// Writes all `size` bytes to `fd`, through short writes and interruptions.
Status writeAll(int fd, const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H
