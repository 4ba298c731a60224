// What the *Posix.cpp sources share, all of it defined here; no part of the
// platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H
#define ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/Status.h"

namespace addressbook {
// ENOENT is kNotFound, EWOULDBLOCK kInUse, EEXIST kExists, the rest kOther;
// strerror's text.
inline Status errnoStatus(int error) {
    using enum Status::Kind;
    const auto kind = error == ENOENT                           ? kNotFound
                      : error == EWOULDBLOCK || error == EAGAIN ? kInUse
                      : error == EEXIST                         ? kExists
                                                                : kOther;
    return {kind, std::strerror(error)};
}

// Success for a call that returned 0, else errnoStatus(errno).
inline Status checked(int result) { return result == 0 ? Status() : errnoStatus(errno); }

// Through short writes and interruptions.
inline Status writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errnoStatus(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

inline sigset_t signalSet(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int each : signals) {
        sigaddset(&set, each);
    }
    return set;
}

inline void setHandler(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// Whether `signal` is ignored, as the process may have been started with it.
inline bool isIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Takes one of `signals` if pending, without waiting.
inline bool takePending(const sigset_t& signals) {
    const timespec noWait{0, 0};
    return sigtimedwait(&signals, nullptr, &noWait) > 0;
}
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H
