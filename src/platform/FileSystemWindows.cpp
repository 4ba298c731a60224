#include "platform/FileSystem.h"
#include "platform/SystemWindows.h"

namespace addressbook {
Status renameFile(const std::string& from, const std::string& to) {
    // WRITE_THROUGH returns once the rename is on disk: syncDirectory() need not.
    return checked(::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

Status checkReplaceable(const std::string& path) {
    // Windows refuses to replace a read-only file, wine would not: refuse it first.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Status(Status::Kind::kOther, "Permission denied");
    }
    return {};
}

Status removeFile(const std::string& path) {
    return checked(::DeleteFileW(widePath(path).c_str()));
}

Status listDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((widePath(directory) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return lastErrorStatus();
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            const int size =
                ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                      nullptr, 0, nullptr, nullptr);
            std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                  bytes.data(), size, nullptr, nullptr);
            names.push_back(std::move(bytes));
        }
    } while (::FindNextFileW(search, &found) != 0);
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error != ERROR_NO_MORE_FILES ? windowsStatus(error) : Status();
}

Status syncDirectory(const std::string& /*directory*/) { return {}; }

std::optional<unsigned> permissionsOf(const std::string& path) {
    // The read-only attribute is all Windows has of permission bits.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444U : 0666U;
}

unsigned newFilePermissions() { return 0666; }

// A symbolic link takes a privilege most Windows users lack; the save
// replaces whatever the name leads to, a link included.
Status resolveLinks(const std::string& path, std::string& target) {
    target = path;
    return {};
}
}  // namespace addressbook
