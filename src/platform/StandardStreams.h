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

// What ends a wait of readStandardInput() other than input: a termination
// request or an interrupt (Signals.h), a stop, continue or resize while a
// question is edited (EditingTerminal.h).
constexpr std::ptrdiff_t kEndedBySignal = -1;
constexpr std::ptrdiff_t kInterrupted = -2;
constexpr std::ptrdiff_t kTerminalChanged = -3;

// Waits for standard input and reads up to `size` (> 0) bytes of it. Returns
// the count read, 0 at its end or on a failed read, or one of the codes
// above, also for a signal pending from before. After kEndedBySignal, every
// call returns it again.
std::ptrdiff_t readStandardInput(char* data, std::size_t size);

// Writes all the bytes to standard output, or fails with the system's reason.
Status writeStandardOutput(const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
