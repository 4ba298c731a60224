// How the process meets the signals the operating system may send it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALS_H
#define ADDRESSBOOK_PLATFORM_SIGNALS_H

// Makes an over-large write fail with an error (the file-size limit, SIGXFSZ
// on POSIX) instead of ending the process halfway through a save. Where
// the platform has no such signal, does nothing.
void ignoreFileSizeSignal();

#endif  // ADDRESSBOOK_PLATFORM_SIGNALS_H
