// The LineSource of a person at a terminal (standard input and output),
// through libedit: an editable line (Left/Right, Home/End, Backspace/Delete,
// Ctrl-A/E/K/W), Up/Down through the session's answers (in memory only;
// ~/.editrc is not read), Tab completing the whole answer, Ctrl-D on an
// empty line ending the input (kEnd); so does a background job that cannot
// stop to wait for the foreground.
// One per process: libedit keeps one line. Bytes come through
// readStandardInput(), decoded as UTF-8 or the locale's encoding, kept as
// typed; job control and resizes: EditingTerminal.h.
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

    // A non-empty answer joins the history. A candidate holding a control
    // character is never offered: libedit would list it raw. No answer ends
    // in a CR: libedit's editing mode has the terminal turn a typed CR, even
    // after Ctrl-V, into a line feed.
    Answer readLine(const std::string& prompt, const Completer& complete) override;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_LINEEDITOR_H
