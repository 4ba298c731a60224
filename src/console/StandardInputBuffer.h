// Standard input as a stream buffer, read in large chunks through
// readStandardInput(), whose wait a signal can end (std::cin would retry).
// The end of the input is the stream's end; a termination or interrupt that
// ended the wait is thrown as StreamLineSource::Stopped (LineSource.h), so
// that a half-read line is no answer.
#ifndef ADDRESSBOOK_CONSOLE_STANDARDINPUTBUFFER_H
#define ADDRESSBOOK_CONSOLE_STANDARDINPUTBUFFER_H

#include <memory>
#include <streambuf>

namespace addressbook {
class StandardInputBuffer : public std::streambuf {
public:
    StandardInputBuffer();

protected:
    int_type underflow() override;

private:
    std::unique_ptr<char[]> space_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_STANDARDINPUTBUFFER_H
