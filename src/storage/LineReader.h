// Splits text in memory into lines as std::getline does, whichever system
// wrote it: a line ends at a line feed, every carriage return before it (or
// ending the text) dropped too, so no line ends in one. atEnd() turns true
// as for a stream, when a read runs into the end: one readLine() after a
// final line feed. Lines are views into the text. Inline: a load splits
// every line more than once.
#ifndef ADDRESSBOOK_STORAGE_LINEREADER_H
#define ADDRESSBOOK_STORAGE_LINEREADER_H

#include <cstddef>
#include <string_view>
#include <utility>

#include "records/Text.h"

namespace addressbook {
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    // The next line; once nothing is left, the empty line, and atEnd().
    std::string_view readLine() {
        if (rest_.empty()) {
            atEnd_ = true;
            return {};
        }
        ++lineCount_;
        const std::size_t lineFeed = rest_.find('\n');
        std::string_view line;
        if (lineFeed == std::string_view::npos) {
            atEnd_ = true;
            line = std::exchange(rest_, {});
        } else {
            line = rest_.substr(0, lineFeed);
            rest_.remove_prefix(lineFeed + 1);
        }
        return withoutEndingCarriageReturns(line);
    }

    bool atEnd() const { return atEnd_; }

    // How many lines readLine() has given: the last one's number.
    std::size_t lineCount() const { return lineCount_; }

    std::string_view rest() const { return rest_; }  // not read yet

private:
    std::string_view rest_;
    std::size_t lineCount_ = 0;
    bool atEnd_ = false;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_LINEREADER_H
