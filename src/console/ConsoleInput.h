// Every question the address book asks: the menu, the prompts, and the
// answers from a LineSource, asked again until acceptable. A text answer
// must not be empty ("Error: Enter a value."), a number must start the line
// as `>> int` reads one ("Error: Value should be a number."); after an error
// only the prompt comes again. A question the source answers without a line
// throws NoAnswer; what the source throws passes through.
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
#define ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H

#include <cstdint>
#include <exception>
#include <functional>
#include <ostream>
#include <string>

#include "console/LineSource.h"
#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"

namespace addressbook {
// What came instead of the line a question asked for: kEnd, kTerminated or
// kInterrupted. The session decides what follows (AddressBook.h).
class NoAnswer : public std::exception {
public:
    explicit NoAnswer(InputEvent event) : event_(event) {}
    InputEvent event() const { return event_; }
    const char* what() const noexcept override { return "no answer"; }

private:
    InputEvent event_;
};

// What Tab offers at the questions of a new entry whose value the book may
// hold already; names are new by nature, numbers have nothing to complete.
struct EntryCompleters {
    Completer city;
    Completer state;
    Completer status;
};

class ConsoleInput {
public:
    // Flushes `out` before every question; both must outlive this object.
    ConsoleInput(LineSource& lines, std::ostream& out) : lines_(lines), out_(out) {}

    // The menu (unless not `withMenu`), then any integer read at "Option: ".
    std::int32_t readMenuOption(bool withMenu = true);
    // The first non-empty line, unchanged; Tab completes from `complete`.
    std::string readLine(std::string prompt, const Completer& complete = {});
    // The integer that starts the first line holding one.
    std::int32_t readInteger(std::string prompt);
    // Each field stored as soon as it is read.
    void readAddress(AddressType& address, const EntryCompleters& complete = {});
    void readDate(DateType& date);
    // Overwrites every field of `entry`. A name is taken without the white
    // space around it and the UTF-8 byte-order marks in front; what is left
    // must not be empty and must be one word ("Error: Name should be one
    // word."): the data file cannot carry a blank in it. When
    // `stopAfterNames` says so once both names are stored, nothing more is
    // asked and false is returned.
    bool readEntry(ExtPersonType& entry, const EntryCompleters& complete = {},
                   const std::function<bool(const ExtPersonType&)>& stopAfterNames = {});

    // The lines read so far, refused answers included.
    std::uint64_t answersRead() const { return answersRead_; }

private:
    std::string readName(const std::string& prompt);

    LineSource& lines_;
    std::ostream& out_;
    std::uint64_t answersRead_ = 0;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_CONSOLEINPUT_H
