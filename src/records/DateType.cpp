#include "records/DateType.h"

#include <charconv>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
DateType::DateType(std::int32_t month, std::int32_t day, std::int32_t year) {
    setMonth(month);
    setDay(day);
    setYear(year);
}

void DateType::print(std::ostream& out) const {
    // Formatted here, not by `out`, so that its flags neither apply nor change.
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
    // Into an array, then one append: appending each number by iterator range
    // cost about 130 instructions a number, a third of the date's share of a
    // save. Each number has room for the longest int32.
    constexpr std::ptrdiff_t kNumberSize = 11;
    char* at = std::to_chars(text, text + kNumberSize, month_).ptr;
    *at++ = separator;
    at = std::to_chars(at, at + kNumberSize, day_).ptr;
    *at++ = separator;
    at = std::to_chars(at, at + kNumberSize, year_).ptr;
    return static_cast<std::size_t>(at - text);
}
}  // namespace addressbook
