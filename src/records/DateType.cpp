#include "records/DateType.h"

#include <charconv>

#include "records/Text.h"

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
    std::string line;
    appendJoined(line, ' ');
    writeLine(out, line);
}

std::string DateType::toString() const {
    std::string text;
    appendTo(text);
    return text;
}

void DateType::appendTo(std::string& text) const { appendJoined(text, '/'); }

void DateType::appendJoined(std::string& text, char separator) const {
    // Room for three signed 32-bit numbers and two separators.
    char buffer[3 * 11 + 2];
    char* end = buffer + sizeof buffer;
    char* at = std::to_chars(buffer, end, month_).ptr;
    *at++ = separator;
    at = std::to_chars(at, end, day_).ptr;
    *at++ = separator;
    at = std::to_chars(at, end, year_).ptr;
    text.append(buffer, at);
}
