// What a session holds open of its book: the directory the book's file is in
// (with the hold that keeps a second session off it), the file a load reads,
// and the new file a save fills. Each lets go of it when destroyed.
#ifndef ADDRESSBOOK_PLATFORM_FILES_H
#define ADDRESSBOOK_PLATFORM_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace addressbook {
// What is noted of a file to tell later whether another program changed it:
// absent, or its identity (device and inode; on Windows the volume serial and
// file ID), size and modification time to the nanosecond. A rewrite in place,
// a replacement, a deletion and a creation all change it; so does `touch`.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
    bool sameFileAs(const FileStamp& other) const {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};

// Reads only a regular file; opening never waits, even on a FIFO or a terminal.
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens `path` as the system does, following links (and refusing those
    // it refuses to follow); call once. Fails with kNotFound, the system's
    // reason, "Is a directory" or "not a regular file".
    Status open(const std::string& path);
    // Reads up to `size` bytes; `got` is 0 only at the end of the file.
    Status read(char* data, std::size_t size, std::size_t& got);
    // Taken at opening; the size is only how much room a reader should make.
    const FileStamp& stamp() const { return stamp_; }

private:
    int handle_ = -1;
    FileStamp stamp_;
};

class BookDirectory;

// Filled once, then given a name in its directory by BookDirectory. Made
// exclusively and for its owner only; destruction closes it, never removes it.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return handle_ >= 0; }
    Status write(const char* data, std::size_t size);  // all of it
    Status syncToDisk();                               // returns once on the device
    Status close();                                    // holds no file after, even on failure

private:
    friend class BookDirectory;
    int handle_ = -1;
};

// The directory of the book's file, opened at the load and held to the end of
// the session. Every name below is a bare file name in it, so that moving or
// renaming this directory, or one above it, cannot send a save elsewhere.
// Holding it keeps a second session off the book: advisory, on the directory
// itself (no lock file), and ending with the object or the process, however
// that ends.
class BookDirectory {
public:
    BookDirectory() = default;
    ~BookDirectory();
    BookDirectory(const BookDirectory&) = delete;
    BookDirectory& operator=(const BookDirectory&) = delete;

    // Opens `directory` and takes the hold without waiting; kInUse when
    // another has it, even in this process.
    Status open(const std::string& directory);
    void close();  // nothing when none is open
    bool isOpen() const;

    // The stamp of `name` itself, a link not followed.
    Status stamp(const std::string& name, FileStamp& stamp) const;

    // Fails with "Permission denied" when this process could not replace
    // `name` (a missing one: create it): the file may not be written by this
    // process or by anyone (permission bits, on Windows the read-only
    // attribute: a book made read-only is kept, even by the superuser), or
    // the directory takes no new file from it.
    Status checkReplaceable(const std::string& name) const;

    // Creates an empty file named `prefix` and six characters from
    // [A-Za-z0-9], which `name` is set to.
    Status createFile(const std::string& prefix, NewFile& file, std::string& name) const;

    // Gives `file` what the regular file `name` carries, as far as this
    // process may set it: owner and group, permission bits, ACLs and extended
    // attributes. Never more than the old file granted: when the group cannot
    // be kept, the new group gets no more than others had, and when an ACL
    // cannot be kept, the group bits are its owning group's. A missing `name`,
    // or one that is no regular file, gives the bits a new file gets (0666 less
    // the file-creation mask). Fails only when the bits cannot be set. On
    // Windows nothing: the new file has its directory's default security.
    Status keepAttributes(const std::string& name, NewFile& file) const;

    // Renames `from` over `to` in one step: `to` never goes missing.
    Status replace(const std::string& from, const std::string& to) const;
    // Renames `from` to `to`, failing with kExists when `to` exists.
    Status rename(const std::string& from, const std::string& to) const;
    // Removes a file, not a directory; a missing one fails with kNotFound.
    Status remove(const std::string& name) const;
    // Makes the renames and removals so far survive a crash; succeeds where
    // the directory cannot be flushed (or need not be, on Windows).
    Status sync() const;
    // Sets `names` to the names in the directory but "." and "..", in no order.
    Status list(std::vector<std::string>& names) const;
    // Whether `name` is a regular file (no link) this process's user owns;
    // on Windows, any regular file.
    bool isOwnRegularFile(const std::string& name) const;

private:
    int handle_ = -1;
#ifdef _WIN32
    int hold_ = -1;
    std::string path_;
#endif
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILES_H
