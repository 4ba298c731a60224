// Splits text held in memory into lines with the semantics of std::getline
// on a text stream, whichever system wrote the text.
//
// A line is every byte up to the next line feed, which is consumed and not
// part of the line; a carriage return just before the line feed is dropped
// as well, so that a book written with CR LF line ends reads the same on
// every platform. So is a carriage return that ends the text, the rest of
// a CR LF whose line feed is missing. No other byte is special: a lone
// carriage return inside a line or a Ctrl-Z is part of its line. The last
// line may lack its line feed. Like a stream, the reader reaches its end
// only when a read runs into it: after a line that ends in the text's
// final line feed, atEnd() is still false, and the next readLine() finds
// nothing.
//
// The lines are views into the text, which must outlive them. Inline: a
// load splits every line of the book more than once.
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

    // How many lines readLine() has given so far, so the number of the
    // last one (1 for the first line of the text).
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
