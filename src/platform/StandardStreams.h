// The bytes of standard input and output, with failures reported rather
// than hidden, and whether a person is at either end.
#ifndef ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
#define ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H

#include <cstddef>

#include "platform/Status.h"

namespace addressbook {
// Gives each standard stream closed at the start a stand-in on which a read
// finds the end and a write fails ("Bad file descriptor"), so that no file
// opened later takes its place. Call first of all.
void guardStandardStreams();

// A terminal (on Windows, a console) rather than a pipe or a file.
bool standardInputIsTerminal();
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// What ended a wait of readStandardInput(): input, or what came instead.
enum class InputEvent {
    kData,             // 1 to `size` bytes were read
    kEnd,              // the end of the input, or a read that failed
    kTerminated,       // a hang-up or termination request (Signals.h)
    kInterrupted,      // Ctrl-C that cancels the question (Signals.h)
    kTerminalChanged,  // a stop, continue or resize while editing (EditingTerminal.h)
};

// Waits for standard input and reads 1 to `size` (> 0) bytes, `got`, for
// kData; else returns what ended the wait, even if it came before the call.
// After kTerminated, every call returns it again.
InputEvent readStandardInput(char* data, std::size_t size, std::size_t& got);

// Writes all the bytes to standard output, or fails with the system's reason;
// an interrupt may cut it short (InterruptibleOutput, Signals.h).
Status writeStandardOutput(const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
