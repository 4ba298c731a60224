// The records of the address book's data file, found in its text: a
// sequence of eight-line records,
//   First Last / Month Day Year / Street / City / State / Zip / Phone / Status
// with no header, no count and nothing between records.
//
// Reading follows the file as written by hand as well as by the program:
//   - The book ends at the end of the text or at an empty line where a
//     record's first line is due; a final line end never makes an entry.
//     Only empty lines may follow that empty line: a line with anything on
//     it after it would be lost by the next save, so the text is searched
//     on to its end for one and strayEmptyLine() names the empty line.
//   - The name line is split at white space: its first word is the first
//     name, its second the last name, further words are ignored. A line
//     with no word at all is kept whole as the first name.
//   - The date line gives three integers read as `>> int` reads them. A
//     number that is missing, not a number or outside the signed 32-bit
//     range reads as 0, and so does every number after it on the line.
//   - The six text lines are taken whole, blanks included. A record cut off
//     by the end of the text still counts, its missing fields empty.
// Lines are split as LineReader splits them.
//
// Finding the records keeps only where each one starts; names() and fill()
// read a record from the text when asked, in any order, as the tree's bulk
// insert asks for them.
#ifndef ADDRESSBOOK_STORAGE_BOOKRECORDS_H
#define ADDRESSBOOK_STORAGE_BOOKRECORDS_H

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "tree/EntrySource.h"

class BookRecords final : public EntrySource {
public:
    // Finds the records of `text`, which must outlive this object. May
    // throw bad_alloc.
    explicit BookRecords(std::string_view text);

    // A record's place is where its name line starts in the text.
    std::span<const Place> places() const override { return starts_; }
    Names names(Place place) const override;
    void fill(Place place, ExtPersonType& entry) const override;
    void prefetch(Place place) const override;

    // The number (1-based) of the empty line that ended the book when a
    // non-empty line follows it somewhere, or 0 when the book ended as it
    // should.
    std::size_t strayEmptyLine() const { return strayEmptyLine_; }

    // The birth date held by a date line.
    static DateType parseDate(std::string_view line);

private:
    std::string_view text_;
    std::vector<Place> starts_;
    std::size_t strayEmptyLine_ = 0;
};

#endif  // ADDRESSBOOK_STORAGE_BOOKRECORDS_H
