// The address book program: an entry tree, the console dialogue around it,
// and the data file it is kept in between runs.
//
// run() loads the data file, serves the menu until "8 - Save and Exit" or
// the end of the input, and saves the book back. A save replaces the data
// file as a whole or, if it fails, leaves the old one untouched and is
// reported on standard error; after "8" the menu then comes back, so the
// person can mend the cause and choose 8 again, while at the end of the
// input the failed save makes run() return failure.
// A book that cannot be loaded whole, or that another session holds, is
// reported the same way, before anything is printed on the console, and
// the session ends there: nothing is saved. Running out of memory during
// the dialogue ends it as the end of the input does, with
// "Error: Out of memory" on standard error and failure from run().
// Ctrl-C at a terminal (QuestionInterrupted) drops the option being
// answered; at "Option: " it ends the session unsaved, with
// interruptedLine() on standard error and kInterruptedExitStatus.
// The address book owns every entry; destroying it frees them all.
//
// For a person at a terminal, answers may come from a line source that
// edits them, with the values the book holds to complete from, and
// listings may show control characters as visible text (see
// VisibleControls.h) so that a stored field cannot program the terminal.
#ifndef ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H
#define ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H

#include <cstdint>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>

#include "console/ConsoleInput.h"
#include "console/LineSource.h"
#include "console/VisibleControls.h"
#include "records/ExtPersonType.h"
#include "platform/Status.h"
#include "storage/DataFile.h"
#include "tree/EntryTree.h"

namespace addressbook {
// How the console meets a person; the defaults are for piped input and
// output, byte for byte.
struct ConsoleSetup {
    LineSource* lines = nullptr;   // answers typed at a terminal; null: lines of `in`
    bool visibleControls = false;  // listings go to a terminal
};

class AddressBook : public EntryTree {
public:
    // A book over the console (`in`, `out`, and `setup.lines` if set) and
    // the data file at `dataPath`, all of which must outlive it. The program
    // passes its own stream buffers over standard input and output
    // (main.cpp).
    explicit AddressBook(std::istream& in = std::cin, std::ostream& out = std::cout,
                         std::string dataPath = "data.txt", ConsoleSetup setup = {});

    // The whole life of a session. Returns EXIT_SUCCESS, EXIT_FAILURE when
    // the book could not be loaded or saved or memory ran out, or
    // kInterruptedExitStatus.
    int run();

    // The line (without its line end) on standard error of a session that
    // an interrupt ended.
    std::string interruptedLine() const;

    // Takes the hold on the book and adds every record of the data file. A
    // missing file is an empty book. On failure reports on standard error
    // and returns false.
    bool load();

    // Writes the book to the data file in pre-order, so the next load()
    // rebuilds the same tree. On failure reports on standard error, leaves
    // the old file as it was and returns false.
    bool save();

private:
    enum class SessionEnd { kLeave, kInputEnded, kOutOfMemory, kInterrupted };

    // The menu loop, until the user leaves, the input ends, memory runs
    // out or Ctrl-C comes at "Option: ".
    SessionEnd serve();

    // The work of one option other than 8; `scratch` is option 6's entry.
    void serveOption(std::int32_t option, ExtPersonType& scratch);

    // Where options 1 to 5 write their entry blocks.
    std::ostream& listings() { return visibleControls_ ? visibleOut_ : out_; }

    // "Error: ..." on standard error for a failed load or save.
    void reportFailure(const char* what, const Status& failure) const;

    StreamLineSource streamLines_;  // the answers, unless setup.lines
    ConsoleInput input_;
    std::ostream& out_;
    std::string dataPath_;
    DataFile file_;
    bool visibleControls_;
    VisibleControlsBuf visibleBuf_;  // in front of out_, for listings()
    std::ostream visibleOut_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_ADDRESSBOOK_H
