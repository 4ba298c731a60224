// Where ConsoleInput gets its answers: one line per question, asked with
// its prompt. ConsoleInput checks every answer and asks again, so a source
// only asks and reads. The program reads piped input through a
// StreamLineSource and a person at a terminal through the LineEditor.
//
// A source throws InputEnded when no further line can come (the end of the
// input, a failed read, a hang-up or termination request), and
// QuestionInterrupted when the person cancelled the question (Ctrl-C at a
// terminal). Either way the line typed so far is no answer. Anything else
// thrown while reading, such as std::bad_alloc for a line too long for
// memory, is passed on as it is.
#ifndef ADDRESSBOOK_CONSOLE_LINESOURCE_H
#define ADDRESSBOOK_CONSOLE_LINESOURCE_H

#include <exception>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace addressbook {
class InputEnded : public std::exception {
public:
    const char* what() const noexcept override { return "end of input"; }
};

class QuestionInterrupted : public std::exception {
public:
    const char* what() const noexcept override { return "question interrupted"; }
};

// The candidates for completing an answer that starts with the given bytes:
// whole answers, sorted, no two equal. Asked only when the person asks for
// a completion, so it may look at the book as it is at that moment.
using Completer = std::function<std::vector<std::string>(std::string_view prefix)>;

class LineSource {
public:
    // Shows `prompt` and returns the line typed, without its line end.
    // `complete` may be empty: nothing is completed then.
    virtual std::string readLine(const std::string& prompt, const Completer& complete) = 0;

protected:
    LineSource() = default;
    ~LineSource() = default;
    LineSource(const LineSource&) = default;
    LineSource& operator=(const LineSource&) = default;
};

// Lines of a stream, as std::getline reads them; nothing is completed. The
// prompt goes to `out`, flushed, so that it shows while the program waits.
// A last line without its line feed still counts. The stream's exceptions()
// are set to include badbit, so that what its buffer throws (InputEnded and
// QuestionInterrupted from StandardInputBuffer, std::bad_alloc) comes
// through instead of failing the stream quietly.
class StreamLineSource final : public LineSource {
public:
    StreamLineSource(std::istream& in, std::ostream& out);

    std::string readLine(const std::string& prompt, const Completer& complete) override;

private:
    std::istream& in_;
    std::ostream& out_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_LINESOURCE_H
