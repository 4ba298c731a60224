#include "storage/RecordReader.h"

#include <cstdint>
#include <string>
#include <utility>

#include "records/AddressType.h"
#include "records/Text.h"

namespace {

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

}  // namespace

DateType RecordReader::parseDate(std::string_view line) {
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

bool RecordReader::nextName(std::string& firstName, std::string& lastName) {
    if (ended_ || lines_.atEnd()) {
        return false;
    }
    std::string_view nameLine = lines_.readLine();
    if (nameLine.empty()) {
        ended_ = true;
        if (!lines_.atEnd()) {
            lookPastTheEnd();
        }
        return false;
    }
    // Each name is assigned only its own bytes, never the whole line first,
    // so a short name stays within the string's own storage.
    std::string_view rest = nameLine;
    if (const std::string_view word = takeWord(rest); !word.empty()) {
        firstName.assign(word);
        lastName.assign(takeWord(rest));
    } else {
        firstName.assign(nameLine);
        lastName.clear();
    }
    return true;
}

void RecordReader::lookPastTheEnd() {
    const std::size_t emptyLine = lines_.lineCount();
    while (!lines_.atEnd()) {
        if (!lines_.readLine().empty()) {
            strayEmptyLine_ = emptyLine;
            return;
        }
    }
}

bool RecordReader::nextKey(std::string& key) {
    if (!nextName(keyFirst_, keyLast_)) {
        return false;
    }
    key.assign(keyLast_).append(1, ' ').append(keyFirst_);
    // The other seven lines, read and dropped as next() reads them.
    for (int line = 1; line < 8; ++line) {
        lines_.readLine();
    }
    return true;
}

std::optional<ExtPersonType> RecordReader::next() {
    std::string firstName;
    std::string lastName;
    if (!nextName(firstName, lastName)) {
        return std::nullopt;
    }
    const DateType birthDate = parseDate(lines_.readLine());
    // Each field is copied out before the next read reuses the line.
    std::string street(lines_.readLine());
    std::string city(lines_.readLine());
    std::string state(lines_.readLine());
    std::string zip(lines_.readLine());
    std::string phoneNumber(lines_.readLine());
    std::string status(lines_.readLine());
    // Built in place: the entry's fields are moved once less than through
    // a returned temporary.
    std::optional<ExtPersonType> entry(
        std::in_place, std::move(firstName), std::move(lastName),
        AddressType(std::move(street), std::move(city), std::move(state), std::move(zip)),
        birthDate, std::move(phoneNumber), std::move(status));
    return entry;
}
