#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/SystemWindows.h"

namespace addressbook {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

// A FILETIME counts 100-nanosecond ticks from 1601; stamps count from 1970.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
constexpr std::int64_t kNanosecondsPerTick = 100;

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto wide = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32U) | low;
    };
    const auto ticks = static_cast<std::int64_t>(wide(info.ftLastWriteTime.dwHighDateTime,
                                                      info.ftLastWriteTime.dwLowDateTime)) -
                       kTicksFrom1601To1970;
    // Floor division: a time before 1970 still has nanoseconds in [0, 1e9).
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t rest = ticks % kTicksPerSecond;
    if (rest < 0) {
        --seconds;
        rest += kTicksPerSecond;
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = wide(info.nFileIndexHigh, info.nFileIndexLow);
    stamp.size = wide(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.modifiedSeconds = seconds;
    stamp.modifiedNanoseconds = rest * kNanosecondsPerTick;
    return stamp;
}

// Kernel handles carry 32 significant bits (LongToHandle reverses it).
int handleNumber(HANDLE handle) { return ::HandleToLong(handle); }
HANDLE handleOf(int number) { return ::LongToHandle(number); }

std::string utf8(const std::wstring& wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

// `name` in the held directory, which cannot have moved since it was opened;
// after a drive ("C:") the name is in that drive's current directory, as the
// drive alone is.
std::wstring pathIn(const std::string& directory, const std::string& name) {
    std::wstring path = widePath(directory);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/' && path.back() != L':') {
        path += L'\\';
    }
    return path + widePath(name);
}

// A sharing violation is another program's open handle, which lets no one
// else in, not another session's hold.
Status notInUse(Status status) {
    return status.kind() == Status::Kind::kInUse ? Status(Status::Kind::kOther, status.reason())
                                                 : status;
}

}  // namespace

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
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) == 0) {
        const Status failed = lastErrorStatus();
        ::CloseHandle(file);
        return failed;
    }
    stamp_ = stampOf(info);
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

Status NewFile::write(const char* data, std::size_t size) {
    return writeAll(osHandle(handle_), data, size);
}

Status NewFile::syncToDisk() { return checked(::FlushFileBuffers(osHandle(handle_))); }

Status NewFile::close() {
    // _close closes the system's handle too and keeps its error.
    return ::_close(std::exchange(handle_, -1)) == 0 ? Status() : windowsStatus(_doserrno);
}

BookDirectory::~BookDirectory() { close(); }

// The directory's handle may pass through it, as Windows holds a process's
// current directory: an access that takes part in sharing (one to its
// attributes alone would not). It does not share deletion, so while it is
// open nobody can rename, move or remove the directory, and its path keeps
// naming it. The hold is a one-unit semaphore
// named after the directory's identity on its volume, which all its names
// share; unlike a mutex, it refuses a thread a second take.
Status BookDirectory::open(const std::string& directory) {
    const HANDLE opened =
        ::CreateFileW(widePath(directory).c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return notInUse(lastErrorStatus());
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    if (::GetFileInformationByHandle(opened, &identity) == 0) {
        const Status failed = lastErrorStatus();
        ::CloseHandle(opened);
        return failed;
    }
    if ((identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(opened);
        return windowsStatus(ERROR_DIRECTORY);
    }
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\addressbook-%08lx-%08lx%08lx",
                  identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
    const HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, name);
    if (semaphore == nullptr) {
        const Status failed = lastErrorStatus();
        ::CloseHandle(opened);
        return failed;
    }
    if (::WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
        ::CloseHandle(semaphore);
        ::CloseHandle(opened);
        return windowsStatus(ERROR_LOCK_VIOLATION);
    }
    handle_ = handleNumber(opened);
    hold_ = handleNumber(semaphore);
    path_ = directory;
    return {};
}

void BookDirectory::close() {
    if (hold_ >= 0) {
        const HANDLE semaphore = handleOf(std::exchange(hold_, -1));
        ::ReleaseSemaphore(semaphore, 1, nullptr);
        ::CloseHandle(semaphore);
    }
    if (handle_ >= 0) {
        ::CloseHandle(handleOf(std::exchange(handle_, -1)));
    }
    path_.clear();
}

bool BookDirectory::isOpen() const { return handle_ >= 0; }

Status BookDirectory::stamp(const std::string& name, FileStamp& stamp) const {
    stamp = FileStamp();
    // Attributes alone share with every other handle, whatever it lets in;
    // a directory opens only with backup semantics, a link only as itself.
    const HANDLE file = ::CreateFileW(
        pathIn(path_, name).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Status() : windowsStatus(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const Status known = checked(::GetFileInformationByHandle(file, &info));
    ::CloseHandle(file);
    if (known.ok()) {
        stamp = stampOf(info);
    }
    return known;
}

Status BookDirectory::checkReplaceable(const std::string& name) const {
    // Windows refuses to replace a read-only file, wine would not: refuse it first.
    const DWORD attributes = ::GetFileAttributesW(pathIn(path_, name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Status(Status::Kind::kOther, "Permission denied");
    }
    return {};
}

Status BookDirectory::createFile(const std::string& prefix, NewFile& file,
                                 std::string& name) const {
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32U) ^ ::GetCurrentProcessId() ^
                           ::GetTickCount64());
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i) {
            candidate += kNameCharacters[pick(random)];
        }
        // CREATE_NEW is exclusive; the directory's default security stands in
        // for owner-only bits: none other may write the file while it is open.
        const std::wstring path = pathIn(path_, candidate);
        const HANDLE created =
            ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return windowsStatus(error);
        }
        const int handle = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(created), 0);
        if (handle < 0) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(created);
            ::DeleteFileW(path.c_str());
            return windowsStatus(error);
        }
        file.handle_ = handle;
        name = std::move(candidate);
        return {};
    }
    return windowsStatus(ERROR_FILE_EXISTS);
}

// No permission bits to copy; the new file has its directory's default
// security, as any new file there.
Status BookDirectory::keepAttributes(const std::string& /*name*/, NewFile& /*file*/) const {
    return {};
}

// MoveFileExW rather than ReplaceFileW, which would keep the old file's
// security descriptor, attributes and streams, but is no single step under
// wine, where the tests run: it moves the old file aside and deletes it
// before the new one is in (a crash then would leave no book), and a failed
// one leaves a file of its own behind. A failed move leaves both as they were.
Status BookDirectory::replace(const std::string& from, const std::string& to) const {
    return notInUse(checked(::MoveFileExW(pathIn(path_, from).c_str(), pathIn(path_, to).c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)));
}

Status BookDirectory::rename(const std::string& from, const std::string& to) const {
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails (kExists).
    return checked(::MoveFileExW(pathIn(path_, from).c_str(), pathIn(path_, to).c_str(),
                                 MOVEFILE_WRITE_THROUGH));
}

Status BookDirectory::remove(const std::string& name) const {
    return checked(::DeleteFileW(pathIn(path_, name).c_str()));
}

// MOVEFILE_WRITE_THROUGH returns once a move is on disk.
Status BookDirectory::sync() const { return {}; }

Status BookDirectory::list(std::vector<std::string>& names) const {
    names.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pathIn(path_, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return lastErrorStatus();
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(utf8(name));
        }
    } while (::FindNextFileW(search, &found) != 0);
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error != ERROR_NO_MORE_FILES ? windowsStatus(error) : Status();
}

// Windows files have no owner this program could tell from its own: any
// regular file, but no directory and no link (a reparse point).
bool BookDirectory::isOwnRegularFile(const std::string& name) const {
    const DWORD attributes = ::GetFileAttributesW(pathIn(path_, name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}
}  // namespace addressbook
