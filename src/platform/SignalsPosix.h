// What the POSIX standard-input wait and the terminal need from the signal
// handling. Not part of the platform interface: only *Posix.cpp files
// include it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
#define ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H

#include <signal.h>

#include <cstddef>

namespace addressbook {
// A wait of readStandardInput(), from its first check to its return. The
// signals that may end it are blocked meanwhile and let through only by
// the wait itself (mask()), so that none slips in between a check and the
// wait.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;

    // The signal mask to wait with.
    const sigset_t* mask() const { return &waitMask_; }

    // What ended the wait, taking it: kEndedBySignal, kInterrupted or
    // kTerminalChanged (StandardStreams.h); 0 when nothing did. A signal
    // still pending is taken as if it had come, since a request must win
    // over input that is ready at the same moment.
    std::ptrdiff_t takeSignal() const;

private:
    sigset_t previousMask_;
    sigset_t waitMask_;
};

// While a question is edited at the terminal: Ctrl-Z (SIGTSTP), continuing
// (SIGCONT) and a resized window (SIGWINCH) are noted, held back outside
// the wait, and end a wait with kTerminalChanged; quit (SIGQUIT) gives the
// terminal its modes back before it ends the program. Off again, the
// signals have their default actions.
void catchTerminalSignals(bool on);

// Takes the notes catchTerminalSignals() made: a stop asked for, and the
// window resized.
struct TerminalSignals {
    bool stop = false;
    bool continued = false;
    bool resized = false;
};
TerminalSignals takeTerminalSignals();

// Stops the process as Ctrl-Z does, and returns once it is continued.
void stopProcess();

// When standard input is a terminal whose foreground is another process
// group, stops the process as a read there would (SIGTTIN) and returns true
// once it is continued; otherwise does nothing and returns false, also when
// SIGTTIN is ignored or blocked (a read then fails instead). Defined in
// EditingTerminalPosix.cpp.
bool stopUntilForeground();

// Puts the terminal back in its modes from before the editing, if the
// editor has them and the process is in the foreground. Safe in a signal
// handler. Defined in TerminalPosix.cpp.
void restoreTerminalModesForExit();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
