// The terminal while a person edits an answer on it, for the line editor
// (console/LineEditor.h). POSIX only: on Windows the console edits lines
// itself.
//
// The editor switches the terminal to its own modes for each question and
// back afterwards. Around that, this owns what the shell's job control and
// the window do to the program:
//   - Ctrl-Z hands the terminal back in its modes from before the
//     question and stops the program; continued in the foreground, the
//     editing modes come back and the line is to be drawn again;
//   - a resized window is to be measured and the line drawn again;
//   - the terminal's modes are never touched while the program is not in
//     the terminal's foreground, so that a job-control kill of a stopped
//     or background session ends it at once;
//   - an interrupt or quit that ends the program gives the terminal its
//     modes from before the question back first.
#ifndef ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H
#define ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H

#include <cstdio>
#include <functional>
#include <initializer_list>

#include "platform/Status.h"

namespace addressbook {
// One question at the terminal, from before the editor takes the terminal
// until after it gave it back. While it exists, readStandardInput() ends
// its wait with kTerminalChanged on a stop, continue or resize.
class EditedQuestion {
public:
    EditedQuestion();
    ~EditedQuestion();
    EditedQuestion(const EditedQuestion&) = delete;
    EditedQuestion& operator=(const EditedQuestion&) = delete;
};

// What the editor must do to its line after kTerminalChanged.
enum class TerminalChange {
    kNone,
    kRedraw,  // continued in the foreground: draw the prompt and line again
    kResize,  // the window changed: measure it, then draw the line again
};

// Acts on the stops, continues and resizes that came (a stop stops the
// program here) and says what is left to do.
TerminalChange takeTerminalChange();

// Returns once the program is in the terminal's foreground, or a
// termination request came: in the background it stops, as a program that
// reads the terminal there is stopped, until the shell continues it.
// True when in the foreground; false when a termination request came or
// the program cannot be stopped for the terminal (SIGTTIN ignored).
bool awaitTerminalForeground();

// A stream on the terminal of standard input for the editor alone, to take
// its modes through (not to read: the editor reads through
// readStandardInput()). Null when it cannot be had. Owned here.
std::FILE* editorTerminalStream();

// Cuts the editor's stream off the terminal when the program is not in the
// foreground, so that the editor giving the terminal its modes back on its
// way out does not stop the program (SIGTTOU) or change the modes of the
// shell's line. For a session that ends while stopped or in the
// background.
void detachEditorTerminalInBackground();

// Runs `run` with the environment variables `names` unset, and sets them
// back afterwards. Fails when they cannot be set back.
Status runWithoutEnvironment(std::initializer_list<const char*> names,
                             const std::function<void()>& run);
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_EDITINGTERMINAL_H
