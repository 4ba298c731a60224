// What the *Windows.cpp sources share; no part of the platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H
#define ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/Status.h"

namespace addressbook {
// A GetLastError() code as a Status: a missing file or path is kNotFound, a
// sharing or lock violation kInUse, the rest kOther; the system's message.
Status windowsStatus(DWORD error);
Status lastErrorStatus();
// Success for a call that returned nonzero, else lastErrorStatus().
Status checked(BOOL result);

// `path` in UTF-16 for the "W" functions: taken as UTF-8, or where it is not
// valid UTF-8, in the system's code page.
std::wstring widePath(const std::string& path);

// The handle behind a C runtime file descriptor.
HANDLE osHandle(int fd);
// Writes all `size` bytes to `file`, in pieces a WriteFile takes.
Status writeAll(HANDLE file, const char* data, std::size_t size);

// Set once a console close, logoff or shutdown event has come; null before
// holdTerminationRequests(). In SignalsWindows.cpp.
HANDLE terminationEvent();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H
