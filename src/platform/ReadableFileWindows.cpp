/*
 * Checks the name's attributes, opens it through the system, then wraps the system's handle in a C
 * runtime descriptor, which read() unwraps again for ReadFile. Until the wrapping succeeds each
 * failure closes the handle itself; from then on the destructor's _close ends both.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/ReadableFile.h"
#include "platform/SystemWindows.h"

namespace addressbook {
ReadableFile::~ReadableFile() {
    if (handle_ >= 0) {
        ::_close(handle_);
    }
}

Status ReadableFile::open(const std::string& path) {
    const std::wstring name = widePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastErrorStatus();
    }
    // Asked before opening, because CreateFileW without backup semantics refuses a directory with
    // a plain access error.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {Status::Kind::kOther, "Is a directory"};
    }
    // Others may read, write, rename or delete the file meanwhile.
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lastErrorStatus();
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return {Status::Kind::kOther, "not a regular file"};
    }
    // A failed query is no error: the size stays 0, and reading does not depend on it.
    if (LARGE_INTEGER size{}; ::GetFileSizeEx(file, &size) != 0 && size.QuadPart > 0) {
        sizeWhenOpened_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    // Binary: the C runtime's text mode would end the book at a Ctrl-Z.
    handle_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (handle_ < 0) {
        ::CloseHandle(file);
        return windowsStatus(ERROR_TOO_MANY_OPEN_FILES);
    }
    return {};
}

Status ReadableFile::read(char* data, std::size_t size, std::size_t& got) {
    // ReadFile counts in 32 bits, so one call asks for 1 GiB at most. Uncapped, a `size` of 4 GiB
    // would turn into 0 and look like the end of the file.
    const DWORD wanted = static_cast<DWORD>(size < (1U << 30U) ? size : (1U << 30U));
    DWORD read = 0;
    if (::ReadFile(osHandle(handle_), data, wanted, &read, nullptr) == 0) {
        got = 0;
        return lastErrorStatus();
    }
    got = read;
    return {};
}
}  // namespace addressbook
