/*
 * Sorts errno values into kinds callers can branch on; both would-block names are tested because
 * POSIX lets them differ.
 */
#include "platform/ErrnoPosix.h"

#include <cerrno>
#include <cstring>

Status errnoStatus(int error) {
    Status::Kind kind = Status::Kind::kOther;
    if (error == ENOENT) {
        kind = Status::Kind::kNotFound;
    } else if (error == EWOULDBLOCK || error == EAGAIN) {
        kind = Status::Kind::kInUse;
    }
    return {kind, std::strerror(error)};
}
