// Splits text in memory into lines as std::getline does, whichever system
// wrote it: a line ends at a line feed, and a carriage return just before
// it (or ending the text) is dropped too. No other byte is special. Like a
// stream, atEnd() turns true only when a read runs into the end: after the
// text's final line feed, one more readLine() finds nothing. The lines are
// views into the text. Inline: a load splits every line more than once.
#ifndef ADDRESSBOOK_STORAGE_LINEREADER_H
#define ADDRESSBOOK_STORAGE_LINEREADER_H

#include <cstddef>
#include <string_view>
#include <utility>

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
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return line;
    }

    // True once a read has run into the end of the text.
    bool atEnd() const { return atEnd_; }

    // How many lines readLine() has given: the last one's number.
    std::size_t lineCount() const { return lineCount_; }

    // The text not read yet.
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
    std::size_t lineCount_ = 0;
    bool atEnd_ = false;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_LINEREADER_H
