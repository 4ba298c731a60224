/*
 * Reads a whole file into one growing block, until a read yields nothing; 3 MiB takes blocks of 1,
 * 2 and 4 MiB in turn.
 */
#include "storage/BookText.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;
}  // namespace

Status BookText::read(ReadableFile& file) {
    for (;;) {
        if (size_ == capacity_) {
            // Doubling: each byte is copied about once more, however large
            // the book.
            const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
            auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
            // The first round has no old block to copy from.
            if (size_ > 0) {
                std::memcpy(bytes.get(), bytes_.get(), size_);
            }
            bytes_ = std::move(bytes);
            capacity_ = capacity;
        }
        std::size_t got = 0;
        // The growth above leaves room for at least one byte, so zero bytes read means the end.
        if (Status read = file.read(bytes_.get() + size_, capacity_ - size_, got); !read.ok()) {
            return read;
        }
        if (got == 0) {
            return {};
        }
        size_ += got;
    }
}
