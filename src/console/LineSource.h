// Where ConsoleInput gets its answers from when a person types them at a
// terminal: one line per question, asked with its prompt, edited before it
// is given. ConsoleInput checks every answer and asks again exactly as it
// does for piped input, so a source only asks and reads.
#ifndef ADDRESSBOOK_CONSOLE_LINESOURCE_H
#define ADDRESSBOOK_CONSOLE_LINESOURCE_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The candidates for completing an answer that starts with the given bytes:
// whole answers, sorted, no two equal. Asked only when the person asks for
// a completion, so it may look at the book as it is at that moment.
using Completer = std::function<std::vector<std::string>(std::string_view prefix)>;

class LineSource {
public:
    // Shows `prompt` and returns the line typed, without its line end;
    // nothing when the input has ended. `complete` may be empty: nothing
    // is completed then.
    virtual std::optional<std::string> readLine(const std::string& prompt,
                                                const Completer& complete) = 0;

protected:
    LineSource() = default;
    ~LineSource() = default;
    LineSource(const LineSource&) = default;
    LineSource& operator=(const LineSource&) = default;
};

#endif  // ADDRESSBOOK_CONSOLE_LINESOURCE_H
