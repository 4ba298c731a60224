#include <io.h>
#include <windows.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <utility>

#include "platform/ErrorWindows.h"
#include "platform/NewFile.h"

namespace addressbook {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

// The C runtime hands the handle out as an integer.
HANDLE osHandle(int handle) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(handle));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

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
        // CREATE_NEW is the exclusive create; the default security of the
        // directory stands in for the owner-only mode bits. Others may read
        // or delete the file, but none may write to it while it is open.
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
    constexpr std::size_t kMostPerCall = 1U << 30U;
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
        DWORD written = 0;
        if (::WriteFile(osHandle(handle_), data, chunk, &written, nullptr) == 0) {
            return lastErrorStatus();
        }
        data += written;
        size -= written;
    }
    return {};
}

// Windows files carry no permission bits; the replacement keeps ordinary
// attributes, and a read-only book is refused by renameFile() instead.
Status NewFile::setPermissions(unsigned /*mode*/) { return {}; }

Status NewFile::syncToDisk() {
    if (::FlushFileBuffers(osHandle(handle_)) == 0) {
        return lastErrorStatus();
    }
    return {};
}

Status NewFile::close() {
    // _close closes the operating-system handle too and keeps its error.
    if (::_close(std::exchange(handle_, -1)) != 0) {
        return windowsStatus(_doserrno);
    }
    return {};
}
}  // namespace addressbook
