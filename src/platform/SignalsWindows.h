// What the Windows standard-input read needs from the console control
// handling. Not part of the platform interface: only *Windows.cpp files
// include it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
#define ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H

namespace addressbook {
// An event (a Windows HANDLE) that is set once a console close, logoff or
// shutdown event has been taken; null before holdTerminationRequests().
void* terminationEvent();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
