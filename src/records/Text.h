// Byte-text helpers for the records, the data file and the console. All text
// is raw bytes: no character set, no locale, and a stream's formatting flags
// neither apply nor change.
#ifndef ADDRESSBOOK_RECORDS_TEXT_H
#define ADDRESSBOOK_RECORDS_TEXT_H

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace addressbook {
// True for the "C" locale's white space: ' ', \t, \n, \v, \f and \r.
constexpr bool isBlankByte(char c) {
    // One mask test, not six comparisons: a load asks this of every byte
    // of the lines it trims.
    constexpr std::uint64_t kBlanks =
        1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' | 1ULL << '\r';
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (kBlanks >> byte & 1U) != 0;
}

inline bool containsBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isBlankByte);
}

// `line` without the carriage returns that end it: the line end's, as the
// CR of a CR LF is, so that no line read as text ends in one.
constexpr std::string_view withoutEndingCarriageReturns(std::string_view line) {
    while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// Makes `field` a copy of `text`, in the room it has when `text` fits, else
// in a string of exactly `text`'s size: assign() alone would give a long
// field twice the room of a short one, and a book holds millions of fields.
inline void assignText(std::string& field, std::string_view text) {
    if (text.size() <= field.capacity()) {
        field.assign(text);
    } else {
        field = std::string(text);
    }
}

// Compares the pieces of `a`, joined, with those of `b` as std::string::compare
// would, without joining them. Negative, zero or positive.
int compareJoined(std::span<const std::string_view> a, std::span<const std::string_view> b);

// Reads an int32 from the front of `text` as `std::istream >> int` does
// (blanks skipped, an optional sign, the digits as far as they go) and moves
// `text` past it. Nullopt, `text` unchanged, if no digit follows or the value
// is out of range.
std::optional<std::int32_t> scanInt32(std::string_view& text);

inline void writeText(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Writes a line to `out`: its pieces, then an end of line, a newline and a
// flush of `out`. A failure sets badbit on `out`, as the stream's own writes
// do, and a failed stream gets nothing.
inline void writeLine(std::ostream& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        writeText(out, piece);
    }
    out.put('\n').flush();
}
inline void writeLine(std::ostream& out, std::string_view line) { writeLine(out, {line}); }

// A record's line, as writeLine() writes it, but straight into `out`'s
// buffer: a save writes eight lines an entry, and no stream sentry is made
// for any of them. Nothing here looks at the outcome: the buffer keeps its
// first failure for whoever drains it (OutputBuffer.h).
inline void putLine(std::ostream& out, std::initializer_list<std::string_view> pieces) {
    std::streambuf& buffer = *out.rdbuf();
    for (const std::string_view piece : pieces) {
        buffer.sputn(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    buffer.sputc('\n');
    buffer.pubsync();
}
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_TEXT_H
