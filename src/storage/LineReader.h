// Reads a byte source line by line with the semantics of std::getline on a
// text stream, but in large blocks and without a stream per line.
//
// A line is every byte up to the next line feed, which is consumed and not
// part of the line; where text files end lines with CR LF, the carriage
// return just before the line feed is dropped as well. No other byte is
// special: a lone carriage return or a Ctrl-Z is part of its line. The
// last line may lack its line feed. Like a stream,
// the reader reaches its end only when a read runs into it: after a line
// that ends in the source's final line feed, atEnd() is still false, and
// the next readLine() finds nothing. A source that fails to read (a
// directory, an I/O error) ends there, as a stream would.
#ifndef ADDRESSBOOK_STORAGE_LINEREADER_H
#define ADDRESSBOOK_STORAGE_LINEREADER_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

class LineReader {
public:
    // Reads from `source`, which must outlive the reader.
    explicit LineReader(std::streambuf& source);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, valid until the next call. Once nothing more can be
    // read, returns the empty line and marks the reader as failed.
    std::string_view readLine();

    // True once a read has run into the end of the source.
    bool atEnd() const { return atEnd_; }

    // How many lines readLine() has given so far, so the number of the
    // last one (1 for the first line of the source).
    std::size_t lineCount() const { return lineCount_; }

private:
    // Refills the block; false when the source has nothing more.
    bool refill();

    std::streambuf& source_;
    std::unique_ptr<char[]> block_;  // left uninitialised: only what is read is touched
    std::size_t begin_ = 0;          // first unread byte of block_
    std::size_t end_ = 0;            // one past the last valid byte of block_
    std::string spill_;              // a line that runs across two blocks
    std::size_t lineCount_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

#endif  // ADDRESSBOOK_STORAGE_LINEREADER_H
