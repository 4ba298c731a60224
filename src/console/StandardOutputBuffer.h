// Standard output as a stream buffer for the console dialogue, which keeps
// the first failed write's reason, so that the program can say at the end
// why its output was lost (a closed or full output, a pipe whose reader
// has gone) instead of ending as if all had been well.
//
// Output is gathered in a large buffer and written on every flush (each
// line end, each prompt) and when the buffer is full. After a failure
// nothing more is written: every later write and flush fails at once.
#ifndef ADDRESSBOOK_CONSOLE_STANDARDOUTPUTBUFFER_H
#define ADDRESSBOOK_CONSOLE_STANDARDOUTPUTBUFFER_H

#include <memory>
#include <streambuf>

#include "platform/Status.h"

class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer();

    // The first failed write; success while none has failed.
    const Status& failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Writes out what is buffered; false once any write has failed.
    bool drain();

    std::unique_ptr<char[]> space_;
    Status failure_;
};

#endif  // ADDRESSBOOK_CONSOLE_STANDARDOUTPUTBUFFER_H
