// How the process meets the signals the operating system may send it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALS_H
#define ADDRESSBOOK_PLATFORM_SIGNALS_H

#include <string_view>

namespace addressbook {
// Makes an over-large write fail with an error (the file-size limit, SIGXFSZ
// on POSIX) instead of ending the process halfway through a save. Where
// the platform has no such signal, does nothing.
void ignoreFileSizeSignal();

// Makes a write to a pipe whose reader has gone fail with an error (EPIPE)
// instead of ending the process (SIGPIPE). Where the platform has no such
// signal, does nothing.
void ignoreBrokenPipe();

// From now on a hang-up or a termination request (SIGHUP, SIGTERM; on
// another platform its console-close and shutdown events) neither ends
// nor interrupts the process, except while readStandardInput() waits: one
// that arrives then, or arrived earlier and was kept pending, ends that
// wait, and terminationRequested() turns true. So a request that comes
// during the load or the save lets it finish. Call once, before anything
// else.
void holdTerminationRequests();

// True once a hang-up or termination request has come, also one still
// held back.
bool terminationRequested();

// The exit status of a program ended by an interrupt, by the shells'
// convention: 128 + SIGINT.
constexpr int kInterruptedExitStatus = 130;

// From now on an interrupt (Ctrl-C, SIGINT; Ctrl-C and Ctrl-Break on
// another platform) writes `lastWords` and a line end on standard error and
// ends the process at once with kInterruptedExitStatus. Two exceptions:
//   - with `cancelsQuestions`, one that comes while readStandardInput()
//     waits ends that wait instead (kInterrupted), so that the question
//     can be dropped; that is for a person at a terminal;
//   - one that comes while an InterruptsHeld exists waits for its end.
// Call once, after holdTerminationRequests().
void catchInterrupts(std::string_view lastWords, bool cancelsQuestions);

// Holds interrupts back while it exists, for work that must not be cut
// off halfway (the save). An interrupt that came meanwhile takes effect
// when it is destroyed, unless forget() was called: the work it would have
// stopped is done, so that one and every later interrupt are ignored.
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
