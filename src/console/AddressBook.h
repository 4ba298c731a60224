// The program's one session: the entry tree (it owns every entry), the
// console dialogue around it and the data file it is kept in. A load that
// fails (another session's hold included) is reported on standard error
// before anything is printed, and nothing is saved; a book that could not be
// saved is warned of right after the load. Every line the dialogue adds to
// its fixed text goes to standard error: an add of a name the book holds is
// refused (at a terminal right after the names), a delete that found nothing
// said.
//
// A session that added or deleted nothing writes nothing at its end. One
// that did replaces the file, unless another program changed it since the
// load: then option 8 says so and the next 8 replaces it, while the end of
// the input (or a hang-up or termination), with nobody to ask, leaves it and
// puts the session's book in a new file beside it (DataFile::saveBeside) and
// fails. A failed save is reported; after option 8 the menu comes back so the
// cause can be mended, at the end of the input the session fails. Out of
// memory ends the dialogue as the end of the input does, with "Error: Out of
// memory". Ctrl-C drops the option being answered; at a terminal it stops a
// listing where it is, and the menu follows. At "Option: " a first one is only
// answered on standard error and the prompt comes again, without the menu; a
// second, with no line answered between, ends the session unsaved.
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H
#define ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include "console/ConsoleInput.h"
#include "console/LineSource.h"
#include "console/VisibleControls.h"
#include "platform/Status.h"
#include "records/ExtPersonType.h"
#include "storage/DataFile.h"
#include "tree/EntryTree.h"

namespace addressbook {
// A person at a terminal; the defaults are for piped input and output.
struct ConsoleSetup {
    LineSource* lines = nullptr;    // answers typed at a terminal; null: lines of `in`
    bool visibleControls = false;   // listings go to a terminal
    bool errorsToTerminal = false;  // standard error is a terminal
};

class AddressBook : public EntryTree {
public:
    // `in`, `out` and `setup.lines` must outlive the book.
    explicit AddressBook(std::istream& in = std::cin, std::ostream& out = std::cout,
                         std::string dataPath = "data.txt", ConsoleSetup setup = {});

    // Load, menu loop, save. Returns EXIT_SUCCESS, EXIT_FAILURE (not
    // loaded, not saved, out of memory) or kInterruptedExitStatus.
    int run();

    // What an interrupt that ends the session says, without a line end.
    std::string interruptedLine() const;

    // DataFile's load and save, whether or not anything changed; false after
    // reporting a failure.
    bool load();
    bool save();

private:
    enum class SessionEnd { kLeave, kInputEnded, kOutOfMemory, kInterrupted };
    enum class Saved { kYes, kNo, kNotConfirmed };

    // The menu and its options until the session ends: the one place that
    // decides what a question left unanswered (NoAnswer) or memory running
    // out means for it.
    SessionEnd serve();
    // `leaving` by option 8: a changed file is asked about, not set aside.
    Saved saveAtEnd(bool leaving);
    // One option other than 8; `scratch` is option 6's entry.
    void serveOption(std::int32_t option, ExtPersonType& scratch);
    // Writes a listing through `print`; at a terminal Ctrl-C cuts it short.
    void list(const std::function<void(std::ostream&)>& print);
    void reportFailure(const char* what, const Status& failure) const;
    // One line on standard error, in its visible form on a terminal.
    void say(const std::string& line) const;
    void addEntry(ExtPersonType& scratch);
    void deleteEntry(const Completer& lastNames);

    StreamLineSource streamLines_;  // the answers, unless setup.lines
    ConsoleInput input_;
    std::ostream& out_;
    std::string dataPath_;
    DataFile file_;
    bool atTerminal_;
    bool changed_ = false;  // an entry added or deleted since the load
    bool visibleControls_;
    bool errorsToTerminal_;
    VisibleControlsBuf visibleBuf_;  // in front of out_, for listings()
    std::ostream visibleOut_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H
