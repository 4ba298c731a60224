#include "storage/BookRecords.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "records/AddressType.h"
#include "records/Text.h"
#include "storage/LineReader.h"

namespace {

constexpr int kLinesPerRecord = 8;

// Takes the next white-space separated word off the front of `text`;
// empty when none is left.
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

EntrySource::Names namesOf(std::string_view nameLine) {
    std::string_view rest = nameLine;
    if (const std::string_view first = takeWord(rest); !first.empty()) {
        return {takeWord(rest), first};
    }
    return {{}, nameLine};
}

}  // namespace

BookRecords::BookRecords(std::string_view text) : text_(text) {
    LineReader lines(text);
    while (!lines.atEnd()) {
        const std::size_t start = text.size() - lines.rest().size();
        if (lines.readLine().empty()) {
            if (lines.atEnd()) {
                return;  // the final line end
            }
            const std::size_t emptyLine = lines.lineCount();
            while (!lines.atEnd()) {
                if (!lines.readLine().empty()) {
                    strayEmptyLine_ = emptyLine;
                    return;
                }
            }
            return;
        }
        starts_.push_back(start);
        for (int line = 1; line < kLinesPerRecord; ++line) {
            lines.readLine();
        }
    }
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
    entry.setBirthDate(parseDate(date));
    entry.setPhoneNumber(std::string(phoneNumber));
    entry.setStatus(std::string(status));
}

void BookRecords::prefetch(Place place) const {
    // A record spans two or three cache lines, mostly.
    for (Place offset = 0; offset < 192; offset += 64) {
        __builtin_prefetch(text_.data() + std::min<Place>(place + offset, text_.size() - 1));
    }
}

DateType BookRecords::parseDate(std::string_view line) {
    std::int32_t parts[3] = {0, 0, 0};
    for (std::int32_t& part : parts) {
        const std::optional<std::int32_t> value = scanInt32(line);
        if (!value) {
            break;  // this number and those after it stay 0
        }
        part = *value;
    }
    return DateType(parts[0], parts[1], parts[2]);
}
