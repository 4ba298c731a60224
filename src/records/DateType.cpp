/*
 * Both text forms of a date come from join(), which writes into a buffer on its caller's stack. It
 * adds no terminating null, so callers must use the length it returns.
 */
#include "records/DateType.h"

#include <charconv>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
DateType::DateType(std::int32_t month, std::int32_t day, std::int32_t year)
    : month_(month), day_(day), year_(year) {}

void DateType::print(std::ostream& out) const {
    // Formatted here, not by the stream, so that its flags neither apply nor change.
    char line[kJoinedSize];
    putLine(out, {std::string_view(line, join(line, ' '))});
}

std::string DateType::toString() const {
    char joined[kJoinedSize];
    return {joined, join(joined, '/')};
}

void DateType::appendListing(std::string& text) const {
    char joined[kJoinedSize];
    text.append(joined, join(joined, '/'));
}

std::size_t DateType::join(char (&text)[kJoinedSize], char separator) const {
    char* const end = text + kJoinedSize;
    // The error results of to_chars go unchecked because the buffer cannot run out: three numbers
    // of 11 characters and two separators take 35 of its 36 bytes.
    char* at = std::to_chars(text, end, month_).ptr;
    *at++ = separator;
    at = std::to_chars(at, end, day_).ptr;
    *at++ = separator;
    // For 1, 2, 1990 and '/', the text is "1/2/1990" and the result 8.
    return static_cast<std::size_t>(std::to_chars(at, end, year_).ptr - text);
}
}  // namespace addressbook
