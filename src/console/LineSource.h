// Where ConsoleInput gets its answers, one line per prompt: piped input
// from a StreamLineSource, a person at a terminal from the LineEditor. A
// source answers with the line, or with what came instead of one (the end of
// the input or a failed read, a hang-up or termination request, Ctrl-C that
// cancelled the question); the line typed so far is then no answer. What a
// source cannot read past (out of memory) is thrown.
#ifndef ADDRESSBOOK_CONSOLE_LINESOURCE_H
#define ADDRESSBOOK_CONSOLE_LINESOURCE_H

#include <exception>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StandardStreams.h"

namespace addressbook {
// A question's answer: kData with its line, or kEnd, kTerminated or
// kInterrupted without one.
struct Answer {
    InputEvent event = InputEvent::kData;
    std::string line{};  // initialized, so that {.event = kEnd} leaves no member out
};

// The whole answers, sorted and distinct, that start with `prefix`; asked
// only when the person presses Tab, so it sees the book as it is then.
using Completer = std::function<std::vector<std::string>(std::string_view prefix)>;

class LineSource {
public:
    // The line typed, without its line end: the line feed and every
    // carriage return before it, as a data file's line ends are read, so
    // that no answer ends in a CR. `complete` may be empty.
    virtual Answer readLine(const std::string& prompt, const Completer& complete) = 0;

protected:
    LineSource() = default;
    ~LineSource() = default;
    LineSource(const LineSource&) = default;
    LineSource& operator=(const LineSource&) = default;
};

// Lines of a stream as std::getline reads them (a last one without its line
// feed counts, its ending CRs dropped too), after the prompt on `out`,
// flushed; the stream's end is kEnd. Sets badbit in the stream's
// exceptions(), so that what its buffer throws comes through.
class StreamLineSource final : public LineSource {
public:
    // What the stream's buffer throws to answer with `event` rather than
    // what it read (StandardInputBuffer.h); the next readLine() reads on.
    class Stopped : public std::exception {
    public:
        explicit Stopped(InputEvent event) : event_(event) {}
        InputEvent event() const { return event_; }
        const char* what() const noexcept override { return "input stopped"; }

    private:
        InputEvent event_;
    };

    StreamLineSource(std::istream& in, std::ostream& out);

    Answer readLine(const std::string& prompt, const Completer& complete) override;

private:
    std::istream& in_;
    std::ostream& out_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_LINESOURCE_H
