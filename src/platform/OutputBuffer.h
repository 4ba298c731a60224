// The program's one buffered output, for standard output and for the file a
// save fills: bytes gather in a block of kOutputBlockSize and go to the sink
// a block at a time, each newline as kLineEnd. A flush (at each line of a
// record, after a prompt) writes out what is gathered only with
// `flushWrites`, which standard output needs for a prompt to show. The
// save's file goes without, so a record's flush per line costs it nothing.
//
// A failed write is told one way: the buffer keeps the first failure,
// nothing is written after it, every later write and flush fails, and
// drain() returns it. Whoever drains the buffer reports it: AtomicFile's
// commit for a save, main() for standard output. The writers into the
// buffer (the records' lines, the listings) need not look.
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

// The size of the buffer's block: a save or a listing of a large book is one
// system call a block. A listing gathers its entries in blocks of this size
// too: as large as the buffer's, each goes to the sink without a copy.
inline constexpr std::size_t kOutputBlockSize = std::size_t{1} << 20;

class OutputBuffer : public std::streambuf {
public:
    // Writes all the bytes, or fails.
    using Sink = std::function<Status(const char* data, std::size_t size)>;

    OutputBuffer(Sink sink, bool flushWrites);

    // Writes out what is gathered; returns the first failed write, if any.
    Status drain();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    void write(const char* data, std::size_t size);
    // xsputn() and sync() where they must write out what is gathered; kept
    // out of line, so that the paths taken for nearly every piece and every
    // line end, which only copy or return, need no stack frame.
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
