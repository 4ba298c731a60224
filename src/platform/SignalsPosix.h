// The signal handling that the *Posix.cpp sources of standard input and the
// terminal share; no part of the platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
#define ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H

#include <signal.h>

#include <cstddef>

namespace addressbook {
// One wait of readStandardInput(). The signals that end it stay blocked but
// while the wait itself runs with mask(), so none slips in between a check
// and the wait.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;

    const sigset_t* mask() const { return &waitMask_; }
    // Takes what ended the wait, even one still pending, as a request wins
    // over input ready at the same time: kEndedBySignal, kInterrupted or
    // kTerminalChanged (StandardStreams.h); 0 for nothing.
    std::ptrdiff_t takeSignal() const;

private:
    sigset_t previousMask_;
    sigset_t waitMask_;
};

// While on, Ctrl-Z (SIGTSTP), continuing (SIGCONT) and resizing (SIGWINCH)
// are noted, end a wait with kTerminalChanged and are held back outside
// it; quit (SIGQUIT) restores the terminal's modes before it ends the
// program. Off, they take their default actions again.
void catchTerminalSignals(bool on);

// Takes the notes catchTerminalSignals() made.
struct TerminalSignals {
    bool stop = false;
    bool continued = false;
    bool resized = false;
};
TerminalSignals takeTerminalSignals();

// Stops the process as Ctrl-Z does; returns once it is continued.
void stopProcess();

// Outside the terminal's foreground, stops the process as a read would
// (SIGTTIN) and returns true once it is continued; else, or when SIGTTIN is
// ignored or blocked, returns false (EditingTerminalPosix.cpp).
bool stopUntilForeground();

// Gives the terminal its modes from before the editing back, if known and in
// the foreground. Safe in a signal handler (EditingTerminalPosix.cpp).
void restoreTerminalModesForExit();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
