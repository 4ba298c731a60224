// What the *Posix.cpp sources share; no part of the platform interface.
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
// ENOENT is kNotFound, EWOULDBLOCK kInUse, the rest kOther; strerror's text.
inline Status errnoStatus(int error) {
    Status::Kind kind = Status::Kind::kOther;
    if (error == ENOENT) {
        kind = Status::Kind::kNotFound;
    } else if (error == EWOULDBLOCK || error == EAGAIN) {
        kind = Status::Kind::kInUse;
    }
    return {kind, std::strerror(error)};
}

// Success for a call that returned 0, else errnoStatus(errno).
inline Status checked(int result) { return result == 0 ? Status() : errnoStatus(errno); }

// Writes all `size` bytes to `fd`, through short writes and interruptions.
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

// One wait of readStandardInput(). The signals that end it are let through
// only by the wait itself (mask()), so none slips in before it.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;

    const sigset_t* mask() const { return &waitMask_; }
    // Takes the signal that ended the wait, even one still pending, as a
    // request wins over input ready at the same time: kTerminated,
    // kInterrupted or kTerminalChanged; kOk for none.
    Status::Kind takeSignal() const;

private:
    sigset_t previousMask_;
    sigset_t waitMask_;
};

sigset_t signalSet(std::initializer_list<int> signals);
// Installs `handler` with an empty mask and `flags`.
void setHandler(int signal, void (*handler)(int), int flags = 0);
// Takes one of `signals` if pending, without waiting.
bool takePending(const sigset_t& signals);

// Defined in EditingTerminalPosix.cpp:
// A stop, continue or resize came while a question is edited.
bool terminalChangeNoted();
// Outside the terminal's foreground, stops the process as a read would
// (SIGTTIN) and returns true once it is continued; else, or when SIGTTIN is
// ignored or blocked, returns false.
bool stopUntilForeground();
// Gives the terminal its modes from before the question back, if known and
// in the foreground. Safe in a signal handler.
void restoreTerminalModesForExit();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SYSTEMPOSIX_H
