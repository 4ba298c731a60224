#include "console/StandardInputBuffer.h"

#include <cstddef>

#include "console/LineSource.h"
#include "platform/StandardStreams.h"

namespace addressbook {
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
    std::ptrdiff_t got = kTerminalChanged;
    while (got == kTerminalChanged) {
        got = readStandardInput(space_.get(), kChunkSize);
    }
    if (got == kEndedBySignal) {
        throw InputEnded();
    }
    if (got == kInterrupted) {
        throw QuestionInterrupted();
    }
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(space_.get(), space_.get(), space_.get() + got);
    return traits_type::to_int_type(*gptr());
}
}  // namespace addressbook
