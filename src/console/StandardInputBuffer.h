// Standard input as a stream buffer for the console dialogue, read in
// large chunks through readStandardInput(), so that a hang-up or
// termination request that comes while the program waits for an answer is
// seen (std::cin would retry the interrupted read and never notice).
//
// At the end of the input, or when reading it fails, underflow() reports
// the end as any stream buffer does. When a hang-up or termination request
// ended the wait it throws InputEnded instead, and QuestionInterrupted for
// an interrupt that cancels the question: the line typed so far must not
// count as an answer, and a stream whose exceptions() include badbit
// (ConsoleInput's) passes the exception on; any other stream just fails.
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
