#include "records/DateType.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
DateType::DateType(std::int32_t month, std::int32_t day, std::int32_t year) {
    setMonth(month);
    setDay(day);
    setYear(year);
}

void DateType::print(std::ostream& out) const {
    LineWriter lines(out);
    writeTo(lines);
}

void DateType::writeTo(LineWriter& lines) const {
    // Formatted here, not by the stream, so that its flags neither apply nor change.
    char line[kJoinedSize];
    lines.line(std::string_view(line, join(line, ' ')));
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
    // save.
    char* at = text;
    for (const std::int32_t number : {month_, day_, year_}) {
        at = std::to_chars(at, text + kJoinedSize, number).ptr;
        *at++ = separator;
    }
    return static_cast<std::size_t>(at - text) - 1;  // no separator after the year
}
}  // namespace addressbook
