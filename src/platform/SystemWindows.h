// What the *Windows.cpp sources share, all of it defined here; no part of the
// platform interface.
#ifndef ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H
#define ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H

#include <io.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/Status.h"

namespace addressbook {
// A GetLastError() code as a Status: a missing file or path is kNotFound, a
// sharing or lock violation kInUse, a taken name kExists, the rest kOther;
// the system's message without the ".\r\n" Windows ends it with, to read
// like other platforms'.
inline Status windowsStatus(DWORD error) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text),
        0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        message.assign(text, length);
    }
    ::LocalFree(text);
    message.erase(message.find_last_not_of("\r\n. ") + 1);
    if (message.empty()) {
        message = "Windows error " + std::to_string(error);
    }
    Status::Kind kind = Status::Kind::kOther;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        kind = Status::Kind::kNotFound;
    } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        kind = Status::Kind::kInUse;
    } else if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        kind = Status::Kind::kExists;
    }
    return {kind, std::move(message)};
}

inline Status lastErrorStatus() { return windowsStatus(::GetLastError()); }
// Success for nonzero.
inline Status checked(BOOL result) { return result != 0 ? Status() : lastErrorStatus(); }

// `path` in UTF-16 for the "W" functions: taken as UTF-8, or where it is not
// valid UTF-8, in the system's code page.
inline std::wstring widePath(const std::string& path) {
    const auto size = static_cast<int>(path.size());
    UINT codePage = CP_UTF8;
    int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0) {
        codePage = CP_ACP;
        length = ::MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    ::MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), length);
    return wide;
}

// The handle behind a C runtime file descriptor.
inline HANDLE osHandle(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

// In pieces a WriteFile takes.
inline Status writeAll(HANDLE file, const char* data, std::size_t size) {
    constexpr std::size_t kMostPerCall = 1U << 30U;
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
        DWORD written = 0;
        if (::WriteFile(file, data, chunk, &written, nullptr) == 0) {
            return lastErrorStatus();
        }
        data += written;
        size -= written;
    }
    return {};
}
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_SYSTEMWINDOWS_H
