/*
 * Collects output in one fixed block and passes it to writeStandardOutput() when the block fills
 * or the stream is flushed. Small pieces are copied in, while large ones bypass the block once it
 * is drained. Both paths record their result in failure_, which is checked before anything more is
 * accepted.
 */
#include "console/StandardOutputBuffer.h"

#include <cstddef>
#include <cstring>

#include "platform/StandardStreams.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

StandardOutputBuffer::StandardOutputBuffer()
    : space_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    setp(space_.get(), space_.get() + kBufferSize);
}

bool StandardOutputBuffer::drain() {
    if (!failure_.ok()) {
        return false;
    }
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    // Resetting the pointers leaves the bytes in place for the write below; if that fails, they
    // count as dropped and are not sent again.
    setp(space_.get(), space_.get() + kBufferSize);
    failure_ = writeStandardOutput(space_.get(), size);
    return failure_.ok();
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize StandardOutputBuffer::xsputn(const char* data, std::streamsize size) {
    if (!failure_.ok()) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(size);
    // With 100 bytes free, a piece of 100 is copied, but one of 101 first drains what came
    // earlier, which keeps the output in order.
    if (wanted > static_cast<std::size_t>(epptr() - pptr())) {
        if (!drain()) {
            return 0;
        }
        // A piece larger than the whole buffer (a long listing) goes out
        // as it is, without a copy.
        if (wanted >= kBufferSize) {
            failure_ = writeStandardOutput(data, wanted);
            return failure_.ok() ? size : 0;
        }
    }
    std::memcpy(pptr(), data, wanted);
    pbump(static_cast<int>(wanted));
    return size;
}

int StandardOutputBuffer::sync() { return drain() ? 0 : -1; }
