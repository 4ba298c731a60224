#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>

#include "platform/Files.h"
#include "platform/SystemWindows.h"

namespace addressbook {
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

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
    const DWORD wanted = static_cast<DWORD>(size < (1U << 30U) ? size : (1U << 30U));
    DWORD read = 0;
    Status status = checked(::ReadFile(osHandle(handle_), data, wanted, &read, nullptr));
    got = status.ok() ? read : 0;
    return status;
}

NewFile::~NewFile() {
    if (handle_ >= 0) {
        ::_close(handle_);
    }
}

Status NewFile::create(const std::string& prefix, std::string& path) {
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32U) ^ ::GetCurrentProcessId() ^
                           ::GetTickCount64());
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) {
            name += kNameCharacters[pick(random)];
        }
        // CREATE_NEW is exclusive; the directory's default security stands in
        // for owner-only bits: none other may write the file while it is open.
        const HANDLE file = ::CreateFileW(widePath(name).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return windowsStatus(error);
        }
        handle_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), 0);
        if (handle_ < 0) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(file);
            ::DeleteFileW(widePath(name).c_str());
            return windowsStatus(error);
        }
        path = std::move(name);
        return {};
    }
    return windowsStatus(ERROR_FILE_EXISTS);
}

Status NewFile::write(const char* data, std::size_t size) {
    return writeAll(osHandle(handle_), data, size);
}

// No permission bits on Windows; checkReplaceable() refuses a read-only book.
Status NewFile::setPermissions(unsigned /*mode*/) { return {}; }

Status NewFile::syncToDisk() { return checked(::FlushFileBuffers(osHandle(handle_))); }

Status NewFile::close() {
    // _close closes the system's handle too and keeps its error.
    return ::_close(std::exchange(handle_, -1)) == 0 ? Status() : windowsStatus(_doserrno);
}

// A one-unit semaphore named after the directory's identity on its volume,
// which all its names share; unlike a mutex, it refuses a thread a second take.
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
        const HANDLE semaphore = ::LongToHandle(std::exchange(handle_, -1));
        ::ReleaseSemaphore(semaphore, 1, nullptr);
        ::CloseHandle(semaphore);
    }
}
}  // namespace addressbook
