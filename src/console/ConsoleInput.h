// Every question the address book asks at the console: it prints the menu
// and the prompts, reads the answers one line each, and asks again until an
// answer is acceptable.
//
// A text answer must not be empty ("Error: Enter a value."); a number
// answer must start with a signed 32-bit integer, read as `>> int` reads it
// ("Error: Value should be a number."). After an error only the same prompt
// is printed again. Output is flushed before every read, so a prompt is
// always visible while the program waits.
//
// Answers come from the input stream, or, for a person at a terminal, from
// a LineSource that lets them be edited (and completed where the caller
// supplies candidates). Either way every answer is checked and asked again
// by the same code, with the same error lines on the output stream.
//
// When the input ends or fails before an acceptable answer, every read
// throws InputEnded: no further answer can come, and the pending question
// (and any entry being filled in) is abandoned. An interrupt at a terminal
// throws QuestionInterrupted the same way. An exception thrown while
// reading, such as std::bad_alloc for an answer too long for memory, is
// passed on as it is, never taken for the end of the input: the input
// stream's exceptions() are set to include badbit.
#ifndef ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
#define ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H

#include <cstdint>
#include <exception>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "console/LineSource.h"
#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"

// Thrown by ConsoleInput when standard input has nothing more to give.
class InputEnded : public std::exception {
public:
    const char* what() const noexcept override { return "end of input"; }
};

// Thrown by ConsoleInput when the person interrupted the question (Ctrl-C
// at a terminal): the question, and whatever it was asked for, is dropped.
class QuestionInterrupted : public std::exception {
public:
    const char* what() const noexcept override { return "question interrupted"; }
};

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
    // Reads from `in` and writes to `out`; both must outlive this object.
    explicit ConsoleInput(std::istream& in = std::cin, std::ostream& out = std::cout)
        : in_(in), out_(out) {
        in_.exceptions(std::ios::badbit);
    }

    // Reads from `lines` instead of an input stream (standard input is then
    // never read through `in_`), writing error lines and the menu to `out`;
    // both must outlive this object.
    ConsoleInput(LineSource& lines, std::ostream& out) : in_(std::cin), out_(out), lines_(&lines) {}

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

    // One answer, empty or not; nothing when the input is over.
    std::optional<std::string> ask(const std::string& prompt, const Completer& complete);

    void printLine(const char* line);

    std::istream& in_;
    std::ostream& out_;
    LineSource* lines_ = nullptr;  // the terminal's, or none for piped input
};

#endif  // ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
