#include "storage/DataFileBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace addressbook {
namespace {
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;
}  // namespace

Status DataFileBytes::read(ReadableFile& file) {
    // Room for the whole file and one byte more, so that the read that
    // finds the end needs no more room: a book that stays as it was opened
    // is read without a copy. Without the byte more, the capacity would
    // double for that final read.
    const std::uint64_t expected = file.sizeWhenOpened();
    std::size_t next = kFirstCapacity;
    if (expected < std::numeric_limits<std::size_t>::max()) {
        next = std::max(next, static_cast<std::size_t>(expected) + 1);
    }
    for (;;) {
        if (size_ == capacity_) {
            // Should the file have grown since it was opened: doubling, so
            // each byte is copied about once more, however much it grew.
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
