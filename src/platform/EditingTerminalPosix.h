// What EditingTerminalPosix.cpp lends the other POSIX sources, for the input
// wait and the interrupt that ends the program; no part of the platform
// interface.
#ifndef ADDRESSBOOK_PLATFORM_EDITINGTERMINALPOSIX_H
#define ADDRESSBOOK_PLATFORM_EDITINGTERMINALPOSIX_H

namespace addressbook {
// A stop, continue or resize came while editing.
bool terminalChangeNoted();

// Outside the foreground, stops as a read would (SIGTTIN) and returns true once
// continued; false in the foreground or when SIGTTIN is ignored or blocked.
bool stopUntilForeground();

// The modes from before the question back, if known and in the foreground.
// Safe in a signal handler.
void restoreTerminalModesForExit();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_EDITINGTERMINALPOSIX_H
