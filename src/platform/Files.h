// What a session holds open of its book: the hold on its directory, the file a
// load reads, and the new file a save fills. Each lets go of it when destroyed.
#ifndef ADDRESSBOOK_PLATFORM_FILES_H
#define ADDRESSBOOK_PLATFORM_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace addressbook {
// Keeps a second session off the book: advisory, on the directory itself (no
// lock file), and ending with the object or the process, however that ends.
class BookHold {
public:
    BookHold() = default;
    ~BookHold();
    BookHold(const BookHold&) = delete;
    BookHold& operator=(const BookHold&) = delete;

    // Takes the hold without waiting; kInUse when another has it, even in this process.
    Status acquire(const std::string& directory);
    void release();  // nothing when none is held
    bool held() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};

// Reads only a regular file; opening never waits, even on a FIFO or a terminal.
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens `path`, following links; call once. Fails with kNotFound, the
    // system's reason, "Is a directory" or "not a regular file".
    Status open(const std::string& path);
    // Reads up to `size` bytes; `got` is 0 only at the end of the file.
    Status read(char* data, std::size_t size, std::size_t& got);
    // The size at opening: only how much room a reader should make.
    std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }

private:
    int handle_ = -1;
    std::uint64_t sizeWhenOpened_ = 0;
};

// Made exclusively, for its owner only, named a prefix and six characters from
// [A-Za-z0-9] so that leftovers can be told. Destruction never removes it.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Sets `path` to the new file's name. Only on an object holding none.
    Status create(const std::string& prefix, std::string& path);
    bool isOpen() const { return handle_ >= 0; }
    Status write(const char* data, std::size_t size);  // all of it
    Status setPermissions(unsigned mode);              // 07777 at most
    Status syncToDisk();                               // returns once on the device
    Status close();                                    // holds no file after, even on failure

private:
    int handle_ = -1;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_FILES_H
