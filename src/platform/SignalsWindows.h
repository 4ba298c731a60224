// What SignalsWindows.cpp lends the other Windows sources, for the input
// wait; no part of the platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
#define ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H

#include <windows.h>

namespace addressbook {
// Set on a termination request; null before holdTerminationRequests().
HANDLE terminationEvent();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
