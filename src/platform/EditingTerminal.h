// The terminal while a person edits an answer (console/LineEditor.h); POSIX
// only, as the Windows console edits its own lines. The editor sets its own
// modes for each question; this owns what job control and the window do
// to the program meanwhile:
//   - Ctrl-Z restores the modes from before the question and stops the
//     program; continued in the foreground, the editing modes come back and
//     the line is drawn again; a resized window is measured and redrawn;
//   - the modes are never touched outside the terminal's foreground, so a
//     job-control kill of a stopped or background session ends it at once;
//   - an interrupt or quit that ends the program restores the modes first.
#ifndef ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H
#define ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H

#include <cstdio>
#include <functional>
#include <initializer_list>

#include "platform/Status.h"

namespace addressbook {
// One question, from before the editor takes the terminal until it gives it
// back; a stop, continue or resize ends readStandardInput() with kTerminalChanged.
class EditedQuestion {
public:
    EditedQuestion();
    ~EditedQuestion();
    EditedQuestion(const EditedQuestion&) = delete;
    EditedQuestion& operator=(const EditedQuestion&) = delete;
};

// What the editor is to do after kTerminalChanged.
enum class TerminalChange {
    kNone,
    kRedraw,  // continued in the foreground: draw the prompt and line again
    kResize,  // the window changed: measure it, then draw the line again
};

// Acts on the stops, continues and resizes that came, stopping here for a
// stop, and says what is left to do.
TerminalChange takeTerminalChange();

// Stops while the program is outside the terminal's foreground, as a reader
// there is stopped. False when a termination request came first or the
// program cannot be stopped so (SIGTTIN ignored or blocked).
bool awaitTerminalForeground();

// A stream on standard input's terminal, owned here, for the editor to set
// modes through (it reads through readStandardInput()); null if none.
std::FILE* editorTerminalStream();

// Outside the foreground, cuts the editor's stream off the terminal, so that
// the editor restoring modes on its way out neither stops the program
// (SIGTTOU) nor changes the modes of the shell's line.
void detachEditorTerminalInBackground();

// Runs `run` with the environment variables `names` unset, then sets them
// back; fails when that cannot be done.
Status runWithoutEnvironment(std::initializer_list<const char*> names,
                             const std::function<void()>& run);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H
