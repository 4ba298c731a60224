/*
 * Refills a stream's get area from standard input one chunk at a time, turning each read's outcome
 * into data, end of file or an exception.
 */
#include "console/StandardInputBuffer.h"

#include <cstddef>

#include "console/LineSource.h"
#include "platform/StandardStreams.h"

namespace addressbook {
constexpr std::size_t kChunkSize = 1 << 16;

StandardInputBuffer::StandardInputBuffer()
    : space_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {
    // Three equal pointers mean an empty get area, so the first read goes to underflow().
    setg(space_.get(), space_.get(), space_.get());
}

StandardInputBuffer::int_type StandardInputBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // kTerminalChanged cannot come: only an edited question catches those signals.
    std::size_t got = 0;
    const InputEvent read = readStandardInput(space_.get(), kChunkSize, got);
    if (read == InputEvent::kTerminated || read == InputEvent::kInterrupted) {
        throw StreamLineSource::Stopped(read);
    }
    // The get area stays empty here, so a later underflow() reads standard input again.
    if (read != InputEvent::kData) {
        return traits_type::eof();
    }
    setg(space_.get(), space_.get(), space_.get() + got);
    return traits_type::to_int_type(*gptr());
}
}  // namespace addressbook
