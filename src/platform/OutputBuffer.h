// The program's one buffered output, for standard output and for the file a
// save fills: bytes gather in a large buffer and go to the sink in blocks,
// each newline as kLineEnd. A flush (at each line of a record, after a
// prompt) writes out what is gathered only with `flushWrites`, which
// standard output needs for a prompt to show. The save's file goes without,
// so a record's flush per line costs it nothing: drain() writes it out once
// at the end. The first failed write is kept (failure()); nothing is
// written after it, and every later write and flush fails.
#ifndef ADDRESSBOOK_PLATFORM_OUTPUTBUFFER_H
#define ADDRESSBOOK_PLATFORM_OUTPUTBUFFER_H

#include <cstddef>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace addressbook {
// The end of a line in text: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

class OutputBuffer : public std::streambuf {
public:
    // Writes all the bytes, or fails.
    using Sink = std::function<Status(const char* data, std::size_t size)>;

    OutputBuffer(Sink sink, bool flushWrites);

    // Writes out what is gathered; returns failure().
    Status drain();
    const Status& failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    void write(const char* data, std::size_t size);
    // xsputn() and sync() where they must write out what is gathered; kept
    // out of line, so that the common paths need no stack frame: writeRecords
    // of 10^6 entries into a save's buffer, 0.084 s, not 0.090 s.
    [[gnu::noinline]] std::streamsize putAfterDrain(const char* data, std::streamsize size);
    [[gnu::noinline]] int flushOut();

    Sink sink_;
    bool flushWrites_;
    // Left uninitialised: a short output touches only the pages it fills.
    std::unique_ptr<char[]> space_;
    std::string expanded_;  // a block with its line ends, where they are two bytes
    Status failure_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_OUTPUTBUFFER_H
