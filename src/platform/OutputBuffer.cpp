#include "platform/OutputBuffer.h"

#include <cstring>
#include <utility>

namespace addressbook {
OutputBuffer::OutputBuffer(Sink sink, bool flushWrites)
    : sink_(std::move(sink)),
      flushWrites_(flushWrites),
      space_(std::make_unique_for_overwrite<char[]>(kOutputBlockSize)) {
    setp(space_.get(), space_.get() + kOutputBlockSize);
}

void OutputBuffer::write(const char* data, std::size_t size) {
    if (!failure_.ok() || size == 0) {
        return;
    }
    if (kLineEnd.size() == 1) {
        failure_ = sink_(data, size);
        return;
    }
    expanded_.clear();
    expanded_.reserve(2 * size);
    for (const char* end = data + size; data != end; ++data) {
        if (*data == '\n') {
            expanded_.append(kLineEnd);
        } else {
            expanded_.push_back(*data);
        }
    }
    failure_ = sink_(expanded_.data(), expanded_.size());
}

Status OutputBuffer::drain() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(space_.get(), space_.get() + kOutputBlockSize);
    write(space_.get(), size);
    return failure_;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!drain().ok()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize OutputBuffer::xsputn(const char* data, std::streamsize size) {
    // A piece that fits is copied in at once, without the general version's
    // loop over the room left: a save puts some ten pieces an entry. The
    // rest is out of line, which keeps this path short.
    const auto wanted = static_cast<std::size_t>(size);
    if (wanted > static_cast<std::size_t>(epptr() - pptr()) || !failure_.ok()) {
        return putAfterDrain(data, size);
    }
    std::memcpy(pptr(), data, wanted);
    pbump(static_cast<int>(wanted));
    return size;
}

std::streamsize OutputBuffer::putAfterDrain(const char* data, std::streamsize size) {
    if (!drain().ok()) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(size);
    // A piece larger than the buffer (a long listing) goes out without a copy.
    if (wanted >= kOutputBlockSize) {
        write(data, wanted);
        return failure_.ok() ? size : 0;
    }
    std::memcpy(pptr(), data, wanted);
    pbump(static_cast<int>(wanted));
    return size;
}

int OutputBuffer::sync() {
    // Without flushWrites, a flush only reports: each line of a save's
    // records ends in one.
    if (flushWrites_) {
        return flushOut();
    }
    return failure_.ok() ? 0 : -1;
}

int OutputBuffer::flushOut() { return drain().ok() ? 0 : -1; }
}  // namespace addressbook
