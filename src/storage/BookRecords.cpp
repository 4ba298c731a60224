#include "storage/BookRecords.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/Text.h"
#include "storage/LineReader.h"

namespace {

constexpr int kLinesPerRecord = 8;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kNameFault = "a name must be one or two words";
constexpr std::string_view kDateFault = "a date must be three numbers";
constexpr std::string_view kDateRangeFault =
    "a date number must be between -2147483648 and 2147483647";
constexpr std::string_view kMarkFault = "a name must not begin with a byte-order mark";

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

std::string_view withoutBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isBlankByte(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// Takes the next white-space separated word off the front of `text`;
// empty when none is left.
std::string_view takeWord(std::string_view& text) {
    text = withoutBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlankByte(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// Of a name line that passed the check.
EntrySource::Names namesOf(std::string_view nameLine) {
    const std::string_view first = takeWord(nameLine);
    return {takeWord(nameLine), first};
}

bool isNameLine(std::string_view line) {
    const bool hasFirst = !takeWord(line).empty();
    takeWord(line);  // the last name, if any
    return hasFirst && takeWord(line).empty();
}

// A date line read as the numbers `>> int` reads, with what is wrong with
// it, if anything.
struct DateLine {
    std::int32_t numbers[3] = {0, 0, 0};
    std::string_view fault;
};

DateLine readDateLine(std::string_view line) {
    DateLine date;
    for (std::int32_t& number : date.numbers) {
        line = withoutBlanks(line);
        if (line.empty()) {
            return date;  // the numbers not given stay 0
        }
        const std::optional<std::int32_t> value = scanInt32(line);
        if (!value) {
            // Digits that make no int32 are a number out of its range.
            const std::string_view digits = line.substr(line[0] == '+' || line[0] == '-' ? 1 : 0);
            const bool hasDigits = !digits.empty() && digits[0] >= '0' && digits[0] <= '9';
            date.fault = hasDigits ? kDateRangeFault : kDateFault;
            return date;
        }
        if (!line.empty() && !isBlankByte(line[0])) {
            date.fault = kDateFault;  // "7/4", "1990AD"
            return date;
        }
        number = *value;
    }
    if (!withoutBlanks(line).empty()) {
        date.fault = kDateFault;  // a fourth number, or anything after the year
    }
    return date;
}

}  // namespace

BookRecords::BookRecords(std::string_view text) : text_(withoutByteOrderMark(text)) {
    LineReader lines(text_);
    while (!lines.atEnd()) {
        const std::size_t start = text_.size() - lines.rest().size();
        const std::string_view nameLine = lines.readLine();
        if (nameLine.empty()) {
            if (lines.atEnd()) {
                return;  // the final line end
            }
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
            fail(lines.lineCount(), kNameFault);
            return;
        }
        // The first record is saved first: a mark left in front of its
        // name would be skipped as the file's own at the next load.
        if (starts_.empty() && namesOf(nameLine).first.starts_with(kByteOrderMark)) {
            fail(lines.lineCount(), kMarkFault);
            return;
        }
        // A date line cut off by the end of the text is empty, and fine.
        if (const std::string_view fault = readDateLine(lines.readLine()).fault; !fault.empty()) {
            fail(lines.lineCount(), fault);
            return;
        }
        starts_.push_back(start);
        for (int line = 2; line < kLinesPerRecord; ++line) {
            lines.readLine();
        }
    }
}

void BookRecords::fail(std::size_t line, std::string_view reason) {
    fault_ = "line " + std::to_string(line) + ": ";
    fault_ += reason;
}

EntrySource::Names BookRecords::names(Place place) const {
    LineReader lines(text_.substr(place));
    return namesOf(lines.readLine());
}

void BookRecords::fill(Place place, ExtPersonType& entry) const {
    // The lines are views into the text: nothing is copied out of it but
    // the strings the setters take. A record cut off by the end of the
    // text reads empty lines for what is missing.
    LineReader lines(text_.substr(place));
    const Names names = namesOf(lines.readLine());
    const std::string_view date = lines.readLine();
    const std::string_view street = lines.readLine();
    const std::string_view city = lines.readLine();
    const std::string_view state = lines.readLine();
    const std::string_view zip = lines.readLine();
    const std::string_view phoneNumber = lines.readLine();
    const std::string_view status = lines.readLine();
    // The order in which the entry dialog fills an entry.
    entry.setFirstName(std::string(names.first));
    entry.setLastName(std::string(names.last));
    entry.setAddress(
        AddressType(std::string(street), std::string(city), std::string(state), std::string(zip)));
    const DateLine birth = readDateLine(date);
    entry.setBirthDate(DateType(birth.numbers[0], birth.numbers[1], birth.numbers[2]));
    entry.setPhoneNumber(std::string(phoneNumber));
    entry.setStatus(std::string(status));
}

void BookRecords::prefetch(Place place) const {
    // A record spans two or three cache lines, mostly.
    for (Place offset = 0; offset < 192; offset += 64) {
        __builtin_prefetch(text_.data() + std::min<Place>(place + offset, text_.size() - 1));
    }
}
