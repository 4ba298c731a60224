// The one buffered output of the program, for both of the places it writes
// to: standard output, and the new file that a save fills. Bytes are
// gathered in a large buffer and written in blocks; each newline goes out
// as the platform's line end (kLineEnd), every other byte as it is.
//
// A flush (a line end written through writeLine(), a prompt) writes out
// what is gathered when `flushWrites`, as standard output needs so that a
// prompt shows. The save's file is flushed after every line of a record
// too, which would cost a system call a line: it is made without
// `flushWrites`, and drain() writes it out once at the end.
//
// The first failed write is kept (failure()); after it nothing more is
// written, and every later write and flush fails at once.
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
// The platform's end of a line in text: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

class OutputBuffer : public std::streambuf {
public:
    // Where the bytes go: writes all of them, or fails.
    using Sink = std::function<Status(const char* data, std::size_t size)>;

    OutputBuffer(Sink sink, bool flushWrites);

    // Writes out what is gathered; the first failure so far, if any.
    Status drain();
    const Status& failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Hands `size` bytes to the sink, each newline as kLineEnd.
    void write(const char* data, std::size_t size);

    Sink sink_;
    bool flushWrites_;
    // Left uninitialised: a short output touches only the pages it fills.
    std::unique_ptr<char[]> space_;
    std::string expanded_;  // a block with its line ends, where they are two bytes
    Status failure_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_OUTPUTBUFFER_H
