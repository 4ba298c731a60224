// The records of the data file's text, checked as they are found. A record
// is eight lines: First Last / Month Day Year / Street / City / State /
// Zip / Phone / Status, with nothing between records; lines are split by
// LineReader. Only what a save writes back as it was read loads:
//   - one UTF-8 byte-order mark at the start is skipped (lines are still
//     numbered from the first); one more before the first name is a fault;
//   - an empty line where a record is due ends the book; a non-empty line
//     after it is a fault;
//   - the name line is one or two words (first name, last name);
//   - the date line is at most three integers as `>> int` reads them
//     (month, day, year; a missing one 0) and blanks; a word, a '/', a
//     fourth number or one out of the int32 range is a fault;
//   - the six text lines are taken whole; a record cut off by the end of
//     the text counts, its missing fields empty;
//   - two records of one name key are a fault as well, which the bulk insert
//     finds as it sorts the keys (EntryTree::insertAll) and repeatFault()
//     words.
// Only where each record starts is kept; names() and fill() read the text.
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
    // `text` must outlive this object. May throw bad_alloc.
    explicit DataFileRecords(std::string_view text);

    // A record's place is where its name line starts in the text.
    std::span<const Place> places() const override { return starts_; }
    Names names(Place place) const override;
    void fill(Place place, ExtPersonType& entry) const override;
    void prefetch(Place place) const override;

    // The first fault ("line 2: a date must be three numbers"), or empty;
    // after one, places() holds only the records before it: load none.
    const std::string& fault() const { return fault_; }

    // The fault of two records of one name key, at their name lines: "line
    // 9: a second entry for Ann Lee (the first is at line 1)".
    std::string repeatFault(const Repeat& repeat) const;

private:
    void fail(std::size_t line, std::string_view reason);
    // The number of the name line of the record at `place`.
    std::size_t lineOf(Place place) const;

    std::string_view text_;
    std::vector<Place> starts_;
    std::string fault_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILERECORDS_H
