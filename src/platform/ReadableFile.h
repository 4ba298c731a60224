// A file opened for reading the book from it: only a regular file is ever
// read, and opening never waits, whatever the name leads to (a FIFO with no
// writer, a terminal, a device).
//
// The object owns the open file and closes it when destroyed; it never
// throws.
#ifndef ADDRESSBOOK_PLATFORM_READABLEFILE_H
#define ADDRESSBOOK_PLATFORM_READABLEFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace addressbook {
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens `path`, following links. Fails with kNotFound when nothing is
    // there (a missing file, a link to nothing), and with kOther when it
    // cannot be opened (the system's reason) or is not a regular file
    // ("Is a directory", "not a regular file"). Call once.
    Status open(const std::string& path);

    // Reads up to `size` bytes into `data` and sets `got` to the number
    // read: 0 only at the end of the file. Interruptions are ridden out; a
    // failed read fails with the system's reason.
    Status read(char* data, std::size_t size, std::size_t& got);

    // The file's size in bytes when it was opened; the file may have grown
    // or shrunk since, so this is only how much room a reader should make.
    std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }

private:
    int handle_ = -1;
    std::uint64_t sizeWhenOpened_ = 0;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_READABLEFILE_H
