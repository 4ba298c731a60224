// How the process meets the signals the system sends it (on Windows, the
// console's control events).
#ifndef ADDRESSBOOK_PLATFORM_SIGNALS_H
#define ADDRESSBOOK_PLATFORM_SIGNALS_H

#include <string_view>

namespace addressbook {
// A write past the file-size limit (SIGXFSZ), or to a pipe nobody reads
// (SIGPIPE), fails with an error instead of ending the process halfway.
// Nothing to do on Windows, where such writes only fail.
void ignoreFileSizeSignal();
void ignoreBrokenPipe();

// From now on a hang-up or termination request (SIGHUP, SIGTERM; a console
// close, logoff or shutdown) neither ends nor interrupts the process, so a
// load or save under way finishes. Only the wait of readStandardInput()
// ends on one, come then or held from before; terminationRequested() turns
// true. Call once, at the start.
void holdTerminationRequests();
bool terminationRequested();

// The shells' exit status for a program ended by an interrupt: 128 + SIGINT.
constexpr int kInterruptedExitStatus = 130;

// From now on an interrupt (Ctrl-C; on Windows Ctrl-Break too) writes
// `lastWords` and a line end on standard error and ends the process with
// kInterruptedExitStatus, but:
//   - with `cancelsQuestions` (a person at a terminal; POSIX only), one
//     during the wait of readStandardInput() ends it with kInterrupted;
//   - one while an InterruptsHeld exists waits for its end.
// Call once, after holdTerminationRequests().
void catchInterrupts(std::string_view lastWords, bool cancelsQuestions);

// Holds interrupts back while it exists, for work that must not stop halfway
// (the save). One that came meanwhile takes effect at its end, unless
// forget() was called: the work it would have stopped is done, so it and
// every later interrupt are ignored.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

    void forget();
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALS_H
