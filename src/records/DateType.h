// A date as three int32s, month, day and year, kept as set (month 13 or a
// negative year included). A value type, as PersonType.h says. Text forms,
// in plain decimal:
//   toString()  "M/D/Y"
//   print(out)  "M D Y" and a line end; `out`'s formatting state is untouched
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_RECORDS_DATETYPE_H
#define ADDRESSBOOK_RECORDS_DATETYPE_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace addressbook {
class DateType {
public:
    DateType() : DateType(0, 0, 0) {}
    DateType(std::int32_t month, std::int32_t day, std::int32_t year);

    void setMonth(std::int32_t value) { month_ = value; }
    void setDay(std::int32_t value) { day_ = value; }
    void setYear(std::int32_t value) { year_ = value; }
    std::int32_t getMonth() const { return month_; }
    std::int32_t getDay() const { return day_; }
    std::int32_t getYear() const { return year_; }

    void print(std::ostream& out) const;
    std::string toString() const;

private:
    // The entry joins this date's listing form straight into its own.
    friend class ExtPersonType;

    // Three numbers as long as "-2147483648", each with a separator after it.
    static constexpr std::size_t kJoinedSize = std::size_t{3} * 12;

    // Writes the numbers with `separator` between into `text`; returns the size.
    std::size_t join(char (&text)[kJoinedSize], char separator) const;
    void appendListing(std::string& text) const;

    std::int32_t month_;
    std::int32_t day_;
    std::int32_t year_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_DATETYPE_H
