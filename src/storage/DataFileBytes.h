// The bytes of the data file, read whole into memory before any record is
// taken from them, so that a file that cannot be read to its end never
// becomes a shorter book, and the records can be read in any order.
//
// Owns the bytes; never throws from its destructor.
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
    // Reads `file` from where it stands to its end. Fails with the reason
    // of the read that failed; throws bad_alloc when the bytes do not fit
    // in memory.
    Status read(ReadableFile& file);

    // The bytes read, valid as long as this object.
    std::string_view text() const { return {bytes_.get(), size_}; }

private:
    // Left uninitialised: the part never read into is never touched, so
    // it takes no memory.
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILEBYTES_H
