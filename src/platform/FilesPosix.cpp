#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/SystemPosix.h"

namespace addressbook {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

// Where the system keeps a file's POSIX ACL; copied as any attribute is.
constexpr std::string_view kAccessAcl = "system.posix_acl_access";

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

mode_t newFilePermissions() {
    // umask can only be read by setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Calls `get(buffer, size)`, which returns the size it needs or fills, until
// the buffer holds what it gave; false when it fails.
template <typename Get>
bool readGrowing(std::vector<char>& buffer, Get get) {
    for (;;) {
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0) {
            return false;
        }
        buffer.resize(static_cast<std::size_t>(needed));
        const ssize_t got = get(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;  // ERANGE: it grew in between
        }
    }
}

// The group bits an ACL gives its file's owning group (its mask applied),
// as an ACL's bytes hold them: a version, then tag, permissions and id per entry.
std::optional<mode_t> owningGroupBits(const std::vector<char>& acl) {
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kEntry = 8;
    constexpr unsigned kGroupObject = 0x04;
    constexpr unsigned kMask = 0x10;
    unsigned group = 8;
    unsigned mask = 7;
    for (std::size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const auto byte = [&](std::size_t offset) {
            return static_cast<unsigned>(static_cast<unsigned char>(acl[at + offset]));
        };
        const unsigned tag = byte(0) | (byte(1) << 8U);
        const unsigned permissions = (byte(2) | (byte(3) << 8U)) & 7U;
        if (tag == kGroupObject) {
            group = permissions;
        } else if (tag == kMask) {
            mask = permissions;
        }
    }
    if (group == 8) {
        return std::nullopt;
    }
    return static_cast<mode_t>((group & mask) << 3U);
}

// Copies every extended attribute `from` has that `to` takes (the ACL among
// them). False when `from` had an ACL that `to` did not get; then `acl` holds
// it, if it could be read.
bool copyAttributes(int from, int to, std::vector<char>& acl) {
    std::vector<char> names;
    if (!readGrowing(names, [from](char* data, std::size_t size) {
            return ::flistxattr(from, data, size);
        })) {
        // No attributes on this file system: nothing to keep. Otherwise
        // there may have been an ACL.
        return errno == ENOTSUP || errno == ENOSYS;
    }
    bool hadAcl = false;
    bool aclKept = true;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const bool isAcl = name == kAccessAcl;
        hadAcl = hadAcl || isAcl;
        const bool read = readGrowing(value, [from, name](char* data, std::size_t size) {
            return ::fgetxattr(from, name, data, size);
        });
        const bool set = read && ::fsetxattr(to, name, value.data(), value.size(), 0) == 0;
        if (isAcl) {
            aclKept = set;
            if (read) {
                acl = value;
            }
        }
    }
    if (!hadAcl) {
        // One the new file took from its directory's default ACL: the old had none.
        (void)::fremovexattr(to, kAccessAcl.data());
    }
    return aclKept;
}

}  // namespace

ReadableFile::~ReadableFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

Status ReadableFile::open(const std::string& path) {
    // O_NONBLOCK: a FIFO would wait here for a writer; a regular file reads as before.
    handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle_ < 0) {
        return errnoStatus(errno);
    }
    struct stat info {};
    if (::fstat(handle_, &info) != 0) {
        return {Status::Kind::kOther, std::strerror(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return {Status::Kind::kOther, std::strerror(EISDIR)};
    }
    if (!S_ISREG(info.st_mode)) {
        return {Status::Kind::kOther, "not a regular file"};
    }
    stamp_ = stampOf(info);
    return {};
}

Status ReadableFile::read(char* data, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t done = ::read(handle_, data, size);
        if (done >= 0) {
            got = static_cast<std::size_t>(done);
            return {};
        }
        if (errno != EINTR) {
            got = 0;
            return {Status::Kind::kOther, std::strerror(errno)};
        }
    }
}

NewFile::~NewFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

Status NewFile::write(const char* data, std::size_t size) { return writeAll(handle_, data, size); }
Status NewFile::syncToDisk() { return checked(::fsync(handle_)); }
Status NewFile::close() { return checked(::close(std::exchange(handle_, -1))); }

BookDirectory::~BookDirectory() { close(); }

Status BookDirectory::open(const std::string& directory) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errnoStatus(errno);
    }
    int locked = 0;
    do {
        locked = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(handle);
        return errnoStatus(error);
    }
    handle_ = handle;
    return {};
}

void BookDirectory::close() {
    if (handle_ >= 0) {
        ::close(std::exchange(handle_, -1));
    }
}

bool BookDirectory::isOpen() const { return handle_ >= 0; }

Status BookDirectory::stamp(const std::string& name, FileStamp& stamp) const {
    struct stat info {};
    if (::fstatat(handle_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        stamp = FileStamp();
        return errno == ENOENT ? Status() : errnoStatus(errno);
    }
    stamp = stampOf(info);
    return {};
}

Status BookDirectory::checkReplaceable(const std::string& name) const {
    if (::faccessat(handle_, name.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno != ENOENT) {
            return errnoStatus(errno);
        }
    } else if (struct stat info{}; ::fstatat(handle_, name.c_str(), &info, 0) == 0 &&
                                   (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return errnoStatus(EACCES);
    }
    // The new file is made beside the old one and renamed over it.
    return checked(::faccessat(handle_, ".", W_OK | X_OK, AT_EACCESS));
}

Status BookDirectory::createFile(const std::string& prefix, NewFile& file,
                                 std::string& name) const {
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32U) ^
                           static_cast<std::uint64_t>(::getpid()));
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i) {
            candidate += kNameCharacters[pick(random)];
        }
        const int handle = ::openat(handle_, candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle >= 0) {
            file.handle_ = handle;
            name = std::move(candidate);
            return {};
        }
        if (errno != EEXIST) {
            return errnoStatus(errno);
        }
    }
    return errnoStatus(EEXIST);
}

Status BookDirectory::keepAttributes(const std::string& name, NewFile& file) const {
    const int old = ::openat(handle_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    const bool known = old >= 0 ? ::fstat(old, &info) == 0
                                : ::fstatat(handle_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        if (old >= 0) {
            ::close(old);
        }
        return checked(::fchmod(file.handle_, newFilePermissions()));
    }
    mode_t mode = info.st_mode & 07777;
    // The superuser keeps owner and group, a member of the group the group.
    if (::fchown(file.handle_, info.st_uid, info.st_gid) != 0 &&
        ::fchown(file.handle_, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Neither: the file stays this user's, in this user's group.
    }
    bool aclKept = false;
    std::vector<char> acl;
    if (old >= 0) {
        aclKept = copyAttributes(old, file.handle_, acl);
        ::close(old);
    }
    if (!aclKept) {
        // Unreadable now, it may have had one: the bits alone then widen nothing.
        const mode_t group = owningGroupBits(acl).value_or((mode & S_IRWXO) << 3U);
        mode = (mode & ~S_IRWXG) | (mode & S_IRWXG & group);
    }
    struct stat made {};
    if (::fstat(file.handle_, &made) == 0) {
        if (made.st_uid != info.st_uid) {
            mode &= ~S_ISUID;
        }
        if (made.st_gid != info.st_gid) {
            // Those in the new group were others to the old file.
            mode &= ~(S_ISGID | (S_IRWXG & ~((mode & S_IRWXO) << 3U)));
        }
    }
    return checked(::fchmod(file.handle_, mode));
}

Status BookDirectory::replace(const std::string& from, const std::string& to) const {
    return checked(::renameat(handle_, from.c_str(), handle_, to.c_str()));
}

Status BookDirectory::rename(const std::string& from, const std::string& to) const {
    if (::renameat2(handle_, from.c_str(), handle_, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errnoStatus(errno);
    }
    // A file system that cannot refuse a rename's replacing: a link can.
    if (::linkat(handle_, from.c_str(), handle_, to.c_str(), 0) != 0) {
        return errnoStatus(errno);
    }
    return remove(from);
}

Status BookDirectory::remove(const std::string& name) const {
    return checked(::unlinkat(handle_, name.c_str(), 0));
}

Status BookDirectory::sync() const {
    const bool synced = ::fsync(handle_) == 0 || errno == EINVAL;  // EINVAL: cannot be flushed
    return synced ? Status() : errnoStatus(errno);
}

Status BookDirectory::list(std::vector<std::string>& names) const {
    // A handle of its own: reading moves a directory handle's position.
    const int handle = ::openat(handle_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errnoStatus(errno);
    }
    DIR* stream = ::fdopendir(handle);
    if (stream == nullptr) {
        const int error = errno;
        ::close(handle);
        return errnoStatus(error);
    }
    names.clear();
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;  // readdir's end and its failure differ only here
    ::closedir(stream);
    return error != 0 ? errnoStatus(error) : Status();
}

bool BookDirectory::isOwnRegularFile(const std::string& name) const {
    struct stat info {};
    return ::fstatat(handle_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}
}  // namespace addressbook
