// What SignalsPosix.cpp lends the other POSIX sources, for the input wait and
// the interruptible output; no part of the platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
#define ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H

#include <signal.h>

#include <optional>

#include "platform/StandardStreams.h"

namespace addressbook {
// One wait of readStandardInput(): the signals that end it are let through only
// by the wait itself (mask()), so none slips in before it.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;

    const sigset_t* mask() const { return &waitMask_; }
    // Takes the signal that ended the wait, even one still pending, as it wins
    // over input ready at the same time: kTerminated, kInterrupted or
    // kTerminalChanged; none while the wait goes on.
    std::optional<InputEvent> takeSignal() const;

private:
    sigset_t previousMask_;
    sigset_t waitMask_;
};

// An InterruptibleOutput exists; an interrupt has cut it short (Signals.h).
bool standardOutputInterruptible();
bool standardOutputCut();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
