#include "storage/DataFileBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace addressbook {
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

Status DataFileBytes::read(ReadableFile& file) {
    // Room for the file as opened and one byte more, for the read that
    // finds the end: an unchanged book is read without a copy.
    const std::uint64_t expected = file.stamp().size;
    std::size_t next = kFirstCapacity;
    if (expected < std::numeric_limits<std::size_t>::max()) {
        next = std::max(next, static_cast<std::size_t>(expected) + 1);
    }
    for (;;) {
        if (size_ == capacity_) {
            // Grown since it was opened: doubling copies each byte about once more.
            const std::size_t capacity = capacity_ == 0 ? next : 2 * capacity_;
            auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) {
                std::memcpy(bytes.get(), bytes_.get(), size_);
            }
            bytes_ = std::move(bytes);
            capacity_ = capacity;
        }
        std::size_t got = 0;
        if (Status read = file.read(bytes_.get() + size_, capacity_ - size_, got); !read.ok()) {
            return read;
        }
        if (got == 0) {
            return {};
        }
        size_ += got;
    }
}
}  // namespace addressbook
