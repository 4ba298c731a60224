// The POSIX sources' one way of turning errno into a Status. Not part of
// the platform interface: only *Posix.cpp files include it.
#ifndef ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H
#define ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H

#include "platform/Status.h"

// A failed Status for the error number `error`: ENOENT is kNotFound, EWOULDBLOCK is kInUse,
// everything else kOther; the reason is strerror's text.
Status errnoStatus(int error);

#endif  // ADDRESSBOOK_PLATFORM_ERRNOPOSIX_H
