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

// Waits for standard input and reads 1 to `size` (> 0) bytes, `got`. Fails with
// what else ended the wait (Status.h), even from before; after kTerminated,
// every call fails so.
Status readStandardInput(char* data, std::size_t size, std::size_t& got);

// Writes all the bytes to standard output, or fails with the system's reason;
// an interrupt may cut it short (InterruptibleOutput, Signals.h).
Status writeStandardOutput(const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
