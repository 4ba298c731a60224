// The records of the address book's data file, found in its text: a
// sequence of eight-line records,
//   First Last / Month Day Year / Street / City / State / Zip / Phone / Status
// with no header, no count and nothing between records.
//
// Reading follows the file as written by hand as well as by the program,
// and takes only what a save can write back as it was read:
//   - A UTF-8 byte-order mark at the very start of the text is skipped; it
//     is no part of the first name. Lines are numbered from the text's
//     first line all the same. A second mark in front of the first record's
//     first name is a fault: saved at the start of the file, it would be
//     skipped in turn.
//   - The book ends at the end of the text or at an empty line where a
//     record's first line is due; a final line end never makes an entry.
//     Only empty lines may follow that empty line: a line with anything on
//     it after it would be lost by the next save, so the text is searched
//     on to its end for one, and the fault names the empty line.
//   - The name line is split at white space: its first word is the first
//     name, its second, if any, the last name. A line of more than two
//     words, or of blanks only, is a fault: the save would drop words or
//     blanks.
//   - The date line holds at most three integers, each as `>> int` reads
//     one, and nothing else but white space: month, day and year, a
//     missing one 0. A word, a sign without digits, a '/' or a fourth
//     number is a fault, and so is a number outside the signed 32-bit
//     range: the save would write another date.
//   - The six text lines are taken whole, blanks included. A record cut off
//     by the end of the text still counts, its missing fields empty.
// Lines are split as LineReader splits them, so CR LF line ends read as
// line ends on every platform.
//
// Finding the records checks each one and keeps only where it starts;
// names() and fill() read a record from the text when asked, in any order,
// as the tree's bulk insert asks for them.
#ifndef ADDRESSBOOK_STORAGE_DATAFILERECORDS_H
#define ADDRESSBOOK_STORAGE_DATAFILERECORDS_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/ExtPersonType.h"
#include "tree/EntrySource.h"

namespace addressbook {
class DataFileRecords final : public EntrySource {
public:
    // Finds and checks the records of `text`, which must outlive this
    // object, up to the first fault, if any. May throw bad_alloc.
    explicit DataFileRecords(std::string_view text);

    // A record's place is where its name line starts in the text.
    std::span<const Place> places() const override { return starts_; }
    Names names(Place place) const override;
    void fill(Place place, ExtPersonType& entry) const override;
    void prefetch(Place place) const override;

    // What keeps the text from being a book the save can write back, for
    // the user, with the number (1-based) of the line at fault:
    // "line 2: a date must be three numbers", "empty line 17 before more
    // records". Empty when there is nothing. After a fault, places() holds
    // the records before the one at fault; the text should not be loaded.
    const std::string& fault() const { return fault_; }

private:
    // Takes `reason` as the fault of line `line`.
    void fail(std::size_t line, std::string_view reason);

    std::string_view text_;
    std::vector<Place> starts_;
    std::string fault_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILERECORDS_H
