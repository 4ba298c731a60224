// The data file's bytes, read whole before any record is taken from them:
// a file that cannot be read to its end never becomes a shorter book, and
// the records can be read in any order. Owns the bytes.
#ifndef ADDRESSBOOK_STORAGE_DATAFILEBYTES_H
#define ADDRESSBOOK_STORAGE_DATAFILEBYTES_H

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/Files.h"
#include "platform/Status.h"

namespace addressbook {
class DataFileBytes {
public:
    // Reads `file` to its end; throws bad_alloc when it does not fit.
    Status read(ReadableFile& file);

    std::string_view text() const { return {bytes_.get(), size_}; }

private:
    // Uninitialised: a part never read into takes no memory.
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILEBYTES_H
