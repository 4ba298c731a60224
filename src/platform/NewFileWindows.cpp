#include <io.h>
#include <windows.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <utility>

#include "platform/NewFile.h"
#include "platform/SystemWindows.h"

namespace addressbook {
namespace {
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;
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
        // CREATE_NEW is the exclusive create, and the directory's default
        // security stands in for owner-only bits: others may read or delete
        // the file, but none may write it while it is open.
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

// Windows files carry no permission bits; checkReplaceable() refuses a
// read-only book instead.
Status NewFile::setPermissions(unsigned /*mode*/) { return {}; }

Status NewFile::syncToDisk() { return checked(::FlushFileBuffers(osHandle(handle_))); }

Status NewFile::close() {
    // _close closes the system's handle too and keeps its error.
    if (::_close(std::exchange(handle_, -1)) != 0) {
        return windowsStatus(_doserrno);
    }
    return {};
}
}  // namespace addressbook
