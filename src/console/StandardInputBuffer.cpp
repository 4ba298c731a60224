#include "console/StandardInputBuffer.h"

#include <cstddef>

#include "console/ConsoleInput.h"
#include "platform/StandardStreams.h"

namespace {
constexpr std::size_t kChunkSize = 1 << 16;
}  // namespace

StandardInputBuffer::StandardInputBuffer()
    : space_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {
    setg(space_.get(), space_.get(), space_.get());
}

StandardInputBuffer::int_type StandardInputBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    const std::ptrdiff_t got = readStandardInput(space_.get(), kChunkSize);
    if (got == kEndedBySignal) {
        endedBySignal_ = true;
        throw InputEnded();
    }
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(space_.get(), space_.get(), space_.get() + got);
    return traits_type::to_int_type(*gptr());
}
