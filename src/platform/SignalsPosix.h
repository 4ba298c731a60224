// What the POSIX standard-input wait needs from the signal handling. Not
// part of the platform interface: only *Posix.cpp files include it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
#define ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H

#include <signal.h>

// The signal mask to wait with: the process's own, with the held
// termination signals let through.
const sigset_t& waitingSignalMask();

// Takes a held termination signal that is pending, if there is one, as the
// handler would; true when one was taken or had been before. A wait that
// finds input ready returns with such a signal still pending, and the
// request must win over the input.
bool takePendingTerminationRequest();

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSPOSIX_H
