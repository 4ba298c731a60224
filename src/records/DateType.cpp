#include "records/DateType.h"

#include <charconv>
#include <iterator>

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

namespace {

void appendNumber(std::string& text, std::int32_t value) {
    char digits[11];  // room for "-2147483648"
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    text.append(std::begin(digits), result.ptr);
}

}  // namespace

void DateType::appendJoined(std::string& text, char separator) const {
    appendNumber(text, month_);
    text.push_back(separator);
    appendNumber(text, day_);
    text.push_back(separator);
    appendNumber(text, year_);
}
