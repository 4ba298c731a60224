#include <windows.h>

#include <cstdio>

#include "platform/BookHold.h"
#include "platform/SystemWindows.h"

namespace addressbook {
// The hold is a one-unit semaphore named after the directory's identity on
// its volume, which every name of the directory shares. Unlike a mutex, it
// refuses a second take by the same thread.
BookHold::~BookHold() { release(); }

Status BookHold::acquire(const std::string& directory) {
    const HANDLE opened =
        ::CreateFileW(widePath(directory).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return lastErrorStatus();
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    const BOOL known = ::GetFileInformationByHandle(opened, &identity);
    const DWORD infoError = ::GetLastError();
    ::CloseHandle(opened);
    if (known == 0) {
        return windowsStatus(infoError);
    }
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\addressbook-%08lx-%08lx%08lx",
                  identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
    const HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, name);
    if (semaphore == nullptr) {
        return lastErrorStatus();
    }
    if (::WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
        ::CloseHandle(semaphore);
        return windowsStatus(ERROR_LOCK_VIOLATION);
    }
    // Kernel handles carry 32 significant bits (LongToHandle reverses it).
    handle_ = ::HandleToLong(semaphore);
    return {};
}

void BookHold::release() {
    if (handle_ >= 0) {
        const HANDLE semaphore = ::LongToHandle(handle_);
        ::ReleaseSemaphore(semaphore, 1, nullptr);
        ::CloseHandle(semaphore);
        handle_ = -1;
    }
}
}  // namespace addressbook
