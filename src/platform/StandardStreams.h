// The console at its lowest level: the bytes of standard input and
// standard output, with the failures reported rather than hidden.
#ifndef ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
#define ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H

#include <cstddef>

#include "platform/Status.h"

namespace addressbook {
// Makes sure the three standard streams are open. One that was closed when
// the program started gets a stand-in on which every read finds the end
// and every write fails ("Bad file descriptor"), so that no file the
// program opens later can take its place. Call first of all.
void guardStandardStreams();

// What readStandardInput() returns when a signal ended its wait: a hang-up
// or termination request (holdTerminationRequests()), an interrupt that
// cancels the question (catchInterrupts()), or a stop, continue or resize
// while a question is edited (EditingTerminal.h).
constexpr std::ptrdiff_t kEndedBySignal = -1;
constexpr std::ptrdiff_t kInterrupted = -2;
constexpr std::ptrdiff_t kTerminalChanged = -3;

// Waits until standard input has bytes, or it ends, or one of the signals
// above comes, and reads up to `size` (> 0) bytes into `data`. Returns the
// number of bytes read (at least 1), 0 at the end of the input or when
// reading it fails, or one of the signal codes above, also for a signal
// pending from before the call. Every call after one that returned
// kEndedBySignal returns it again.
std::ptrdiff_t readStandardInput(char* data, std::size_t size);

// Writes all `size` bytes to standard output, riding out short writes and
// interruptions. A failure gives the system's reason ("No space left on
// device", "Broken pipe"; see ignoreBrokenPipe()).
Status writeStandardOutput(const char* data, std::size_t size);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STANDARDSTREAMS_H
