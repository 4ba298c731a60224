/*
 * Converts between Windows conventions and the program's own: error codes become a Status with a
 * kind and readable text, and narrow paths become the UTF-16 that wide system calls take.
 */
#include "platform/ErrorWindows.h"

#include <windows.h>

namespace addressbook {
namespace {

// The system's text for `error`, without the ".\r\n" Windows ends it with,
// so that it reads like the other platforms' reasons.
std::string messageFor(DWORD error) {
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
    // Trims from the end one character at a time, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    // Reached when the system has no text for the code, so that the reason is never empty: 12345
    // would give "Windows error 12345".
    if (message.empty()) {
        message = "Windows error " + std::to_string(error);
    }
    return message;
}

}  // namespace

Status windowsStatus(unsigned long error) {
    Status::Kind kind = Status::Kind::kOther;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        kind = Status::Kind::kNotFound;
    } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        kind = Status::Kind::kInUse;
    }
    return {kind, messageFor(error)};
}

// Call this right after the failed call, since another system call in between may replace the last
// error.
Status lastErrorStatus() { return windowsStatus(::GetLastError()); }

std::wstring widePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const auto size = static_cast<int>(path.size());
    UINT codePage = CP_UTF8;
    int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    // Strict UTF-8 decoding fails on malformed bytes, such as a lone E9; the path is then read in
    // the system's ANSI code page.
    if (length <= 0) {
        codePage = CP_ACP;
        length = ::MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), length);
    }
    return wide;
}
}  // namespace addressbook
