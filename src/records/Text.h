// Byte-text helpers shared by the records, the data file and the console.
//
// All text in the address book is raw bytes: nothing here looks at a
// character set, a locale or a stream's formatting flags.
#ifndef ADDRESSBOOK_RECORDS_TEXT_H
#define ADDRESSBOOK_RECORDS_TEXT_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace addressbook {
// True for the white space of the classic "C" locale: blank, tab, line
// feed, vertical tab, form feed and carriage return.
constexpr bool isBlankByte(char c) {
    // One test against a mask of the six bytes: reading a name line tests
    // every byte of it, and the chain of six comparisons made the load of
    // 10^5 entries run 2% more instructions (callgrind).
    constexpr std::uint64_t kBlanks =
        1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' | 1ULL << '\r';
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (kBlanks >> byte & 1U) != 0;
}

// True when `text` holds any white space byte.
bool containsBlank(std::string_view text);

// Compares the concatenation of the pieces of `a` with that of `b` as
// std::string::compare would compare the two joined strings: bytes as
// unsigned values, a shorter prefix first. Negative, zero or positive.
int compareJoined(std::span<const std::string_view> a, std::span<const std::string_view> b);

// Reads a signed 32-bit decimal integer from the front of `text` the way
// `std::istream >> int` does: white space skipped, an optional sign directly
// followed by digits, the digits taken as far as they go. On success returns
// the value and advances `text` past the digits; fails (nullopt, `text`
// unchanged) when no digit follows or the value is out of range.
std::optional<std::int32_t> scanInt32(std::string_view& text);

// Writes `text` unformatted, so `out`'s width and fill settings neither
// apply nor change.
void writeText(std::ostream& out, std::string_view text);

// Writes the pieces of a line as writeText() does, then an end of line: a
// newline and a flush of `out`. A failure sets badbit on `out`.
void writeLine(std::ostream& out, std::initializer_list<std::string_view> pieces);
inline void writeLine(std::ostream& out, std::string_view line) { writeLine(out, {line}); }
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_TEXT_H
