// The book's file, opened to read: only a regular file is read, and opening
// never waits, wherever the name leads (a FIFO with no writer, a terminal).
// Owns the open file.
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

    // Opens `path`, following links; call once. Fails with kNotFound when
    // nothing is there, else with the system's reason, "Is a directory" or
    // "not a regular file".
    Status open(const std::string& path);
    // Reads up to `size` bytes; `got` is 0 only at the end of the file.
    Status read(char* data, std::size_t size, std::size_t& got);
    // The size at opening: only how much room a reader should make.
    std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }

private:
    int handle_ = -1;
    std::uint64_t sizeWhenOpened_ = 0;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_READABLEFILE_H
