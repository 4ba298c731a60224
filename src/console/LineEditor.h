// Questions asked of a person at a terminal, through libedit: each answer
// is typed on an editable line (Left/Right, Home/End, Backspace/Delete,
// Ctrl-A/E/K/W), Up/Down recall the session's earlier answers, and Tab
// completes the whole answer from the candidates the caller gives.
//
// Only for when standard input and standard output are both terminals;
// whoever builds the console makes that choice. There is one editor per
// process (libedit keeps one global line), and only this file's source
// knows the library. Every byte typed is read through readStandardInput(),
// so a hang-up or termination request ends the input here as elsewhere;
// what job control and the window do to the terminal meanwhile is
// EditingTerminal.h's.
//
// The history is kept in memory only, and libedit's start-up file
// (~/.editrc) is not read: the program uses no file but its data file.
// Characters are taken from the terminal as UTF-8 (or the locale's own
// encoding, if it has one beyond ASCII) and an answer holds their bytes
// unchanged; a byte that is no character there is dropped.
//
// Ctrl-D on an empty line, or the end of standard input, ends the input;
// Ctrl-C (when interrupts cancel questions, Signals.h) throws
// QuestionInterrupted, the line typed so far dropped.
#ifndef ADDRESSBOOK_CONSOLE_LINEEDITOR_H
#define ADDRESSBOOK_CONSOLE_LINEEDITOR_H

#include <string>

#include "console/LineSource.h"

namespace addressbook {
class LineEditor final : public LineSource {
public:
    LineEditor();
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Shows `prompt` on an editable line and returns the line typed. A
    // non-empty answer joins the history. Tab completes from `complete`
    // where it is set; candidates holding a control character are not
    // offered, since libedit would list them raw. After Ctrl-D the cursor
    // moves to a line of its own.
    std::string readLine(const std::string& prompt, const Completer& complete) override;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_LINEEDITOR_H
