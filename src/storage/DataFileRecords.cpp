#include "storage/DataFileRecords.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "records/DateType.h"
#include "records/Text.h"
#include "storage/LineReader.h"

namespace addressbook {
namespace {

constexpr int kLinesPerRecord = 8;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kDateFault = "a date must be three numbers";
constexpr std::string_view kDateRangeFault =
    "a date number must be between -2147483648 and 2147483647";

// Takes the next word off the front of `text`; empty when none is left.
std::string_view takeWord(std::string_view& text) {
    std::size_t start = 0;
    while (start < text.size() && isBlankByte(text[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !isBlankByte(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

// Of a name line that passed the check.
EntrySource::Names namesOf(std::string_view nameLine) {
    const std::string_view first = takeWord(nameLine);
    return {takeWord(nameLine), first};
}

// One or two words, as namesOf() splits them, counted without a branch per
// byte: this runs on every record of the book.
bool isNameLine(std::string_view line) {
    std::size_t words = 0;
    bool afterBlank = true;
    for (const char c : line) {
        const bool blank = isBlankByte(c);
        words += static_cast<std::size_t>(afterBlank & !blank);
        afterBlank = blank;
    }
    return words - 1 < 2;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Why a date line is not at most three `>> int` numbers and blanks, or empty.
std::string_view dateFault(std::string_view line) {
    // No int32 has more than ten digits but for leading zeros, so only a
    // long run of digits is read for its value.
    constexpr std::size_t kSafeDigits = 9;
    std::size_t at = 0;
    for (int numbers = 0;; ++numbers) {
        while (at < line.size() && isBlankByte(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return {};
        }
        if (numbers == 3) {
            return kDateFault;  // a fourth number, or anything after the year
        }
        const std::size_t start = at;
        if (line[at] == '+' || line[at] == '-') {
            ++at;
        }
        const std::size_t digits = at;
        while (at < line.size() && isDigit(line[at])) {
            ++at;
        }
        if (at == digits) {
            return kDateFault;  // a word, a '/', a sign alone
        }
        if (std::string_view number = line.substr(start, at - start);
            at - digits > kSafeDigits && !scanInt32(number)) {
            return kDateRangeFault;
        }
        if (at < line.size() && !isBlankByte(line[at])) {
            return kDateFault;  // "7/4", "1990AD"
        }
    }
}

// The date of a line that passed dateFault(): no leading part of a number's
// digits exceeds the number, so none overflows. Numbers not given are 0.
DateType dateOf(std::string_view line) {
    std::int32_t parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (std::int32_t& part : parts) {
        while (at < line.size() && isBlankByte(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            break;
        }
        const bool negative = line[at] == '-';
        at += static_cast<std::size_t>(negative || line[at] == '+');
        std::int64_t magnitude = 0;
        while (at < line.size() && isDigit(line[at])) {
            magnitude = magnitude * 10 + (line[at] - '0');
            ++at;
        }
        part = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    }
    return DateType(parts[0], parts[1], parts[2]);
}

}  // namespace

DataFileRecords::DataFileRecords(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) {
        text_.remove_prefix(kByteOrderMark.size());
    }
    LineReader lines(text_);
    while (!lines.atEnd()) {
        const std::size_t start = text_.size() - lines.rest().size();
        const std::string_view nameLine = lines.readLine();
        if (nameLine.empty()) {  // the end of the book: only empty lines may follow
            const std::size_t emptyLine = lines.lineCount();
            while (!lines.atEnd()) {
                if (!lines.readLine().empty()) {
                    fault_ = "empty line " + std::to_string(emptyLine) + " before more records";
                    return;
                }
            }
            return;
        }
        if (!isNameLine(nameLine)) {
            fail(lines.lineCount(), "a name must be one or two words");
            return;
        }
        // The first record is saved first: a mark left in front of its
        // name would be skipped as the file's own at the next load.
        if (starts_.empty() && namesOf(nameLine).first.starts_with(kByteOrderMark)) {
            fail(lines.lineCount(), "a name must not begin with a byte-order mark");
            return;
        }
        // A date line cut off by the end of the text is empty, and fine.
        if (const std::string_view fault = dateFault(lines.readLine()); !fault.empty()) {
            fail(lines.lineCount(), fault);
            return;
        }
        starts_.push_back(start);
        for (int line = 2; line < kLinesPerRecord; ++line) {
            lines.readLine();
        }
    }
}

void DataFileRecords::fail(std::size_t line, std::string_view reason) {
    fault_ = "line " + std::to_string(line) + ": ";
    fault_ += reason;
}

std::size_t DataFileRecords::lineOf(Place place) const {
    // Every record before the last is eight lines long.
    const auto before = std::lower_bound(starts_.begin(), starts_.end(), place) - starts_.begin();
    return static_cast<std::size_t>(before * kLinesPerRecord + 1);
}

std::string DataFileRecords::repeatFault(const Repeat& repeat) const {
    const Names twice = names(repeat.second);
    std::string fault = "line " + std::to_string(lineOf(repeat.second)) + ": a second entry for ";
    fault += twice.first;
    if (!twice.last.empty()) {
        fault += ' ';
        fault += twice.last;
    }
    fault += " (the first is at line " + std::to_string(lineOf(repeat.first)) + ")";
    return fault;
}

EntrySource::Names DataFileRecords::names(Place place) const {
    return namesOf(LineReader(text_.substr(place)).readLine());
}

void DataFileRecords::fill(Place place, ExtPersonType& entry) const {
    // Read in file order, one line a statement.
    LineReader lines(text_.substr(place));
    const Names names = namesOf(lines.readLine());
    entry.setFirstName(names.first);
    entry.setLastName(names.last);
    entry.setBirthDate(dateOf(lines.readLine()));
    const std::string_view street = lines.readLine();
    const std::string_view city = lines.readLine();
    const std::string_view state = lines.readLine();
    entry.setAddress(street, city, state, lines.readLine());
    entry.setPhoneNumber(lines.readLine());
    entry.setStatus(lines.readLine());
}

void DataFileRecords::prefetch(Place place) const {
    // A record spans two or three cache lines, mostly.
    for (Place offset = 0; offset < 192; offset += 64) {
        __builtin_prefetch(text_.data() + std::min<Place>(place + offset, text_.size() - 1));
    }
}
}  // namespace addressbook
