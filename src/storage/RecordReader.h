// Reads the address book's data file: a sequence of eight-line records,
//   First Last / Month Day Year / Street / City / State / Zip / Phone / Status
// with no header, no count and nothing between records.
//
// Reading follows the file as written by hand as well as by the program:
//   - The book ends at the end of the file or at an empty line where a
//     record's first line is due; a final line end never makes an entry.
//     Only empty lines may follow that empty line: a line with anything on
//     it after it would be lost by the next save, so the reader looks on to
//     the end of the file for one and strayEmptyLine() names the empty line.
//   - The name line is split at white space: its first word is the first
//     name, its second the last name, further words are ignored. A line
//     with no word at all is kept whole as the first name.
//   - The date line gives three integers read as `>> int` reads them. A
//     number that is missing, not a number or outside the signed 32-bit
//     range reads as 0, and so does every number after it on the line.
//   - The six text lines are taken whole, blanks included. A record cut off
//     by the end of the file still counts, its missing fields empty.
// A source that cannot be read ends there; its owner tells why.
#ifndef ADDRESSBOOK_STORAGE_RECORDREADER_H
#define ADDRESSBOOK_STORAGE_RECORDREADER_H

#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "storage/LineReader.h"

class RecordReader {
public:
    // Reads from `source`, which must outlive the reader.
    explicit RecordReader(std::streambuf& source) : lines_(source) {}

    // The next record, or nullopt once the book has ended.
    std::optional<ExtPersonType> next();

    // Reads the next record as next() would but keeps only its name key,
    // "Last First", in `key`; false once the book has ended. Both share one
    // reading of the name line, so a key pass and a record pass over the
    // same bytes can never disagree.
    bool nextKey(std::string& key);

    // Once next() or nextKey() has returned the end of the book: the
    // number (1-based) of the empty line that ended it when a non-empty
    // line follows it somewhere, or 0 when the book ended as it should.
    std::size_t strayEmptyLine() const { return strayEmptyLine_; }

    // The birth date held by a date line.
    static DateType parseDate(std::string_view line);

private:
    // Reads the name line into the two names; false once the book has ended.
    bool nextName(std::string& firstName, std::string& lastName);

    // After the empty line that ended the book: reads on to the end of the
    // source for a line that is not empty.
    void lookPastTheEnd();

    LineReader lines_;
    bool ended_ = false;
    std::size_t strayEmptyLine_ = 0;
    std::string keyFirst_;  // nextKey()'s names, kept to reuse their storage
    std::string keyLast_;
};

#endif  // ADDRESSBOOK_STORAGE_RECORDREADER_H
