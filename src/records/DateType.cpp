#include "records/DateType.h"

#include <charconv>
#include <iterator>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
DateType::DateType() : DateType(0, 0, 0) {}

DateType::DateType(std::int32_t month, std::int32_t day, std::int32_t year) {
    setMonth(month);
    setDay(day);
    setYear(year);
}

void DateType::setMonth(std::int32_t value) { month_ = value; }
void DateType::setDay(std::int32_t value) { day_ = value; }
void DateType::setYear(std::int32_t value) { year_ = value; }
std::int32_t DateType::getMonth() const { return month_; }
std::int32_t DateType::getDay() const { return day_; }
std::int32_t DateType::getYear() const { return year_; }

void DateType::print(std::ostream& out) const {
    // Formatted here rather than by `out`, so that a caller's width, fill or
    // base settings can neither change the record nor be changed by it.
    char line[kJoinedSize];
    writeLine(out, std::string_view(line, join(line, ' ')));
}

std::string DateType::toString() const {
    std::string text;
    appendTo(text);
    return text;
}

void DateType::appendTo(std::string& text) const {
    char joined[kJoinedSize];
    text.append(joined, join(joined, '/'));
}

std::size_t DateType::join(char (&text)[kJoinedSize], char separator) const {
    // Into a local array, then one append: appending each number through
    // the string's iterator-range append cost about 130 instructions a
    // number, a third of the date's share of a save.
    // Each number gets room for the longest int32, so that a separator
    // always has a place of its own.
    constexpr std::ptrdiff_t kNumberSize = 11;
    char* at = std::to_chars(text, text + kNumberSize, month_).ptr;
    *at++ = separator;
    at = std::to_chars(at, at + kNumberSize, day_).ptr;
    *at++ = separator;
    at = std::to_chars(at, at + kNumberSize, year_).ptr;
    return static_cast<std::size_t>(at - text);
}
}  // namespace addressbook
