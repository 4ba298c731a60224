// The terminal while a person edits an answer (console/LineEditor.h); POSIX
// only, as the Windows console edits its own lines. The editor sets its modes
// per question; this owns what job control and the window do meanwhile:
// Ctrl-Z restores the modes from before the question and stops the program;
// continued in the foreground, it gets the editing modes back and redraws the
// line; a resize is measured and redrawn. Outside the foreground the modes are
// never touched, so a job-control kill ends a stopped or background session at
// once. An interrupt or quit that ends the program restores the modes first.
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

// What the editor is to do after kTerminalChanged: kRedraw the prompt and
// line, or kResize (measure the window, then redraw).
enum class TerminalChange { kNone, kRedraw, kResize };

// Acts on the stops (stopping here), continues and resizes that came.
TerminalChange takeTerminalChange();

// Stops while outside the terminal's foreground, as a reader there would. False
// after a termination request, or when SIGTTIN is ignored or blocked.
bool awaitTerminalForeground();

// A stream on standard input's terminal, owned here, for the editor to set
// modes through (it reads through readStandardInput()); null if none.
std::FILE* editorTerminalStream();

// Outside the foreground, cuts the editor's stream off the terminal, so that
// its restoring modes on exit neither stops the program nor changes the shell's.
void detachEditorTerminalInBackground();

// Runs `run` with the environment variables `names` unset, then sets them back or fails.
Status runWithoutEnvironment(std::initializer_list<const char*> names,
                             const std::function<void()>& run);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H
