// Every question the address book asks at the console: it prints the menu
// and the prompts, reads the answers one line each from a LineSource, and
// asks again until an answer is acceptable, with the same error lines
// whichever source the answers come from.
//
// A text answer must not be empty ("Error: Enter a value."); a number
// answer must start with a signed 32-bit integer, read as `>> int` reads it
// ("Error: Value should be a number."). After an error only the same prompt
// is printed again. What the source throws (LineSource.h) is passed on: the
// pending question, and any entry being filled in, is abandoned.
#ifndef ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
#define ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H

#include <cstdint>
#include <ostream>
#include <string>

#include "console/LineSource.h"
#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"

namespace addressbook {
// What Tab offers at the questions of a new entry that may repeat a value
// the book holds already; an empty one offers nothing. The names are new
// by nature and the numbers have nothing to complete, so they offer none.
struct EntryCompleters {
    Completer city;
    Completer state;
    Completer status;
};

class ConsoleInput {
public:
    // Reads from `lines`, writes the menu and error lines to `out`, which
    // is flushed before every question; both must outlive this object.
    ConsoleInput(LineSource& lines, std::ostream& out) : lines_(lines), out_(out) {}

    // Prints the menu, then returns the number read at "Option: ". Any
    // integer is returned; its range is the caller's business.
    std::int32_t readMenuOption();

    // Prints `prompt` and returns the first non-empty line, unchanged. At a
    // terminal, `complete` offers the candidates for Tab; it is not used for
    // piped input.
    std::string readLine(std::string prompt, const Completer& complete = {});

    // Prints `prompt` and returns the integer at the start of the first line
    // that holds one.
    std::int32_t readInteger(std::string prompt);

    // Asks for street, city, state and zip, storing each answer at once;
    // the city and state questions complete from `complete`.
    void readAddress(AddressType& address, const EntryCompleters& complete = {});

    // Asks for month, day and year of birth, storing each answer at once.
    void readDate(DateType& date);

    // Asks for all eleven fields of a new entry and overwrites every field
    // of `entry`. The names must be one word each ("Error: Name should be
    // one word."), since the data file cannot carry a name with a blank.
    // City, state and status complete from `complete`.
    void readEntry(ExtPersonType& entry, const EntryCompleters& complete = {});

private:
    // readLine(), refusing answers that hold white space.
    std::string readName(const std::string& prompt);

    void printLine(const char* line);

    LineSource& lines_;
    std::ostream& out_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
