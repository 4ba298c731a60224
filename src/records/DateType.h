// A calendar date as three signed 32-bit integers: month, day, year.
//
// Values are kept exactly as set: month 13, day 0 or a negative year are
// stored and shown unchanged. Two text forms, in plain decimal:
//   toString()  "M/D/Y"
//   print(out)  "M D Y" and an end of line (newline, then a flush of `out`);
//               the formatting state of `out` is left untouched.
#ifndef ADDRESSBOOK_RECORDS_DATETYPE_H
#define ADDRESSBOOK_RECORDS_DATETYPE_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace addressbook {
class DateType {
public:
    DateType();
    DateType(std::int32_t month, std::int32_t day, std::int32_t year);

    void setMonth(std::int32_t value);
    void setDay(std::int32_t value);
    void setYear(std::int32_t value);
    std::int32_t getMonth() const;
    std::int32_t getDay() const;
    std::int32_t getYear() const;

    void print(std::ostream& out) const;
    std::string toString() const;

    // Appends the listing form to `text`.
    void appendTo(std::string& text) const;

private:
    // Room for three numbers as long as "-2147483648" and two separators.
    static constexpr std::size_t kJoinedSize = 3 * 11 + 2;

    // Writes the three numbers with `separator` between them into `text`;
    // returns how many bytes that took.
    std::size_t join(char (&text)[kJoinedSize], char separator) const;

    std::int32_t month_;
    std::int32_t day_;
    std::int32_t year_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_DATETYPE_H
