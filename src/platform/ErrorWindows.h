// The Windows sources' shared helpers: turning a system error code into a
// Status, and the program's byte-string paths into the wide paths of the
// Windows API. Not part of the platform interface: only *Windows.cpp files
// include it.
#ifndef ADDRESSBOOK_PLATFORM_ERRORWINDOWS_H
#define ADDRESSBOOK_PLATFORM_ERRORWINDOWS_H

#include <string>

#include "platform/Status.h"

namespace addressbook {
// A failed Status for the Windows error code `error` (a GetLastError()
// value): a missing file or path is kNotFound, a sharing or lock violation
// kInUse, everything else kOther; the reason is the system's message.
Status windowsStatus(unsigned long error);

// The failed Status for the calling thread's last error.
Status lastErrorStatus();

// `path` as UTF-16 for the wide ("W") functions. The program's paths are
// UTF-8 (plain ASCII for "data.txt"); bytes that are not valid UTF-8 are
// taken in the system's code page instead.
std::wstring widePath(const std::string& path);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_ERRORWINDOWS_H
