/*
 * Turns answer lines into checked text, numbers, names and whole entries. Every question ends up
 * in readLine, the one place that takes a line from the source, counts it and throws NoAnswer; the
 * other readers add their own test and loop around it. Since that exception passes through them
 * all, an entry being filled may be left with some fields new and others old. The order of the
 * questions is fixed, because piped answers are matched to them by position alone.
 */
#include "console/ConsoleInput.h"

#include <optional>
#include <string_view>
#include <utility>

#include "records/Text.h"

namespace addressbook {
namespace {
constexpr std::string_view kEmptyAnswer = "Error: Enter a value.";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A name without the white space around it and the byte-order marks in
// front, which an editor or a paste may bring along: a first name saved
// first with a mark in front would lose it to the next load.
std::string_view trimmedName(std::string_view name) {
    // Blanks and marks may alternate, so each pass strips one of either until neither is in front:
    // mark, space, mark, "Ann" takes three passes.
    for (;;) {
        if (!name.empty() && isBlankByte(name.front())) {
            name.remove_prefix(1);
        } else if (name.starts_with(kByteOrderMark)) {
            name.remove_prefix(kByteOrderMark.size());
        } else {
            break;
        }
    }
    while (!name.empty() && isBlankByte(name.back())) {
        name.remove_suffix(1);
    }
    return name;
}
}  // namespace

// The menu goes out as one block, flushed with the prompt below it.
constexpr std::string_view kMenu =
    "Menu\n"
    "1 - Print Depth First Order\n"
    "2 - Print Breadth First Order\n"
    "3 - Print by Last Name\n"
    "4 - Print by Month\n"
    "5 - Print by Status\n"
    "6 - Add New Entry\n"
    "7 - Delete an Entry\n"
    "8 - Save and Exit\n";

std::string ConsoleInput::readLine(std::string prompt, const Completer& complete) {
    for (;;) {
        out_.flush();  // the menu or an error line, before the source's prompt
        Answer answer = lines_.readLine(prompt, complete);
        if (answer.event != InputEvent::kData) {
            // Thrown before the count goes up, so two Ctrl-C in a row see the same answersRead(),
            // which is how AddressBook::serve() knows the second from a first.
            throw NoAnswer(answer.event);
        }
        ++answersRead_;
        if (!answer.line.empty()) {
            return std::move(answer.line);
        }
        writeLine(out_, kEmptyAnswer);
    }
}

std::int32_t ConsoleInput::readInteger(std::string prompt) {
    for (;;) {
        const std::string line = readLine(prompt);
        std::string_view rest = line;
        // Only the start of the line matters: "4 May" answers 4.
        if (const std::optional<std::int32_t> value = scanInt32(rest)) {
            return *value;
        }
        writeLine(out_, "Error: Value should be a number.");
    }
}

std::int32_t ConsoleInput::readMenuOption(bool withMenu) {
    if (withMenu) {
        writeText(out_, kMenu);
    }
    // A number that is no option is returned too; the caller decides what it means.
    return readInteger("Option: ");
}

void ConsoleInput::readAddress(AddressType& address, const EntryCompleters& complete) {
    address.setStreet(readLine("Enter street: "));
    address.setCity(readLine("Enter city: ", complete.city));
    address.setState(readLine("Enter state: ", complete.state));
    address.setZip(readLine("Enter zip: "));
}

void ConsoleInput::readDate(DateType& date) {
    date.setMonth(readInteger("Enter month number of birth: "));
    date.setDay(readInteger("Enter day of month of birth: "));
    date.setYear(readInteger("Enter year of birth: "));
}

std::string ConsoleInput::readName(const std::string& prompt) {
    for (;;) {
        const std::string typed = readLine(prompt);
        const std::string_view name = trimmedName(typed);
        // readLine refuses only a line without characters; one of blanks alone gets this far and
        // is empty once trimmed.
        if (name.empty()) {
            writeLine(out_, kEmptyAnswer);
        } else if (containsBlank(name)) {
            writeLine(out_, "Error: Name should be one word.");
        } else {
            // The view points into `typed`, which ends with this pass, hence the copy.
            return std::string(name);
        }
    }
}

bool ConsoleInput::readEntry(ExtPersonType& entry, const EntryCompleters& complete,
                             const std::function<bool(const ExtPersonType&)>& stopAfterNames) {
    entry.setFirstName(readName("Enter first name: "));
    entry.setLastName(readName("Enter last name: "));
    // On false, `entry` holds the new names beside its earlier address, date, phone number and
    // status; addEntry() then uses just the names.
    if (stopAfterNames && stopAfterNames(entry)) {
        return false;
    }
    // Filled apart from `entry`, so an address broken off halfway leaves the entry's earlier one
    // whole; the date below works alike.
    AddressType address;
    readAddress(address, complete);
    entry.setAddress(address);
    DateType date;
    readDate(date);
    entry.setBirthDate(date);
    entry.setPhoneNumber(readLine("Enter phone number: "));
    entry.setStatus(readLine("Enter status: ", complete.status));
    return true;
}
}  // namespace addressbook
