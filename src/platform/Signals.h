// How the process meets the signals the operating system may send it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALS_H
#define ADDRESSBOOK_PLATFORM_SIGNALS_H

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
// during the load or the save lets it finish. An interrupt (Ctrl-C,
// SIGINT) is left alone and still ends the process at once. Call once,
// before anything else.
void holdTerminationRequests();

// True once a hang-up or termination request has been taken.
bool terminationRequested();

#endif  // ADDRESSBOOK_PLATFORM_SIGNALS_H
