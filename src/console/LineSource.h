// Where ConsoleInput gets its answers, one line per prompt: piped input
// from a StreamLineSource, a person at a terminal from the LineEditor. A
// source throws InputEnded when no line can come (end of input, failed
// read, hang-up or termination request) and QuestionInterrupted when Ctrl-C
// cancelled the question; the line typed so far is then no answer.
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

// The whole answers, sorted and distinct, that start with `prefix`; asked
// only when the person presses Tab, so it sees the book as it is then.
using Completer = std::function<std::vector<std::string>(std::string_view prefix)>;

class LineSource {
public:
    // The line typed, without its line end: the line feed and every
    // carriage return before it, as a data file's line ends are read, so
    // that no answer ends in a CR. `complete` may be empty.
    virtual std::string readLine(const std::string& prompt, const Completer& complete) = 0;

protected:
    LineSource() = default;
    ~LineSource() = default;
    LineSource(const LineSource&) = default;
    LineSource& operator=(const LineSource&) = default;
};

// Lines of a stream as std::getline reads them (a last one without its line
// feed counts, its ending CRs dropped too), after the prompt on `out`,
// flushed. Sets badbit in the stream's exceptions(), so that what its
// buffer throws comes through.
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
