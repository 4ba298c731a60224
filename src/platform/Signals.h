// How the process meets the signals the system sends it (on Windows, the
// console's control events).
#ifndef ADDRESSBOOK_PLATFORM_SIGNALS_H
#define ADDRESSBOOK_PLATFORM_SIGNALS_H

#include <string_view>

namespace addressbook {
// A write past the file-size limit (SIGXFSZ), or to a pipe nobody reads
// (SIGPIPE), fails instead of ending the process, as it does on Windows.
void ignoreFileSizeSignal();
void ignoreBrokenPipe();

// From now on a hang-up or termination request (SIGHUP, SIGTERM; a console
// close, logoff or shutdown) neither ends nor interrupts the process, so a
// load or save under way finishes: it only ends the wait of
// readStandardInput(), then or later, and terminationRequested() turns true.
// Call once, at the start.
void holdTerminationRequests();
bool terminationRequested();

constexpr int kInterruptedExitStatus = 130;  // the shells' 128 + SIGINT

// From now on an interrupt (Ctrl-C; on Windows Ctrl-Break too) writes
// `lastWords` and a line end on standard error and ends the process with
// kInterruptedExitStatus. With `cancelsQuestions` (a person at a terminal;
// POSIX only) one in readStandardInput()'s wait ends that with kInterrupted
// (StandardStreams.h). One while an InterruptsHeld exists waits for its end.
// Call once, after holdTerminationRequests().
void catchInterrupts(std::string_view lastWords, bool cancelsQuestions);

// While one exists, an interrupt that catchInterrupts() lets cancel questions
// cuts standard output short instead of ending the process, for output a
// person may stop (a listing): writeStandardOutput() stops within the piece
// it is writing, and drops the rest of its bytes and all it is given until
// this ends, reporting them written. Windows: an interrupt ends the process.
class InterruptibleOutput {
public:
    InterruptibleOutput();
    ~InterruptibleOutput();
    InterruptibleOutput(const InterruptibleOutput&) = delete;
    InterruptibleOutput& operator=(const InterruptibleOutput&) = delete;

    // An interrupt has cut the output short.
    bool cut() const;
};

// Holds interrupts back while it exists, for work that must not stop halfway
// (the save); one that came takes effect at its end. After forget() (the work
// is done) it and every later interrupt are ignored.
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
