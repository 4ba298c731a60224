#include "console/LineEditor.h"

#include <editline/readline.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/VisibleControls.h"
#include "platform/EditingTerminal.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"

namespace addressbook {
namespace {

// libedit keeps one line per process, so the editor's state is global too.
struct EditorState {
    std::string previousLocale;
    std::string prompt;                    // the current question's
    const Completer* completer = nullptr;  // the current question's, if any
    std::vector<std::string> candidates;   // of the Tab being answered
    std::size_t nextCandidate = 0;
    // What ended the current question's input instead of a line; kData for nothing.
    InputEvent stop = InputEvent::kData;
};
EditorState state;

// Columns that `text` (in the locale's encoding) takes on the terminal.
std::size_t displayWidth(std::string_view text) {
    std::mbstate_t decoding{};
    std::size_t columns = 0;
    while (!text.empty()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data(), text.size(), &decoding);
        if (used == 0 || used > text.size()) {
            decoding = std::mbstate_t{};
            text.remove_prefix(1);
            continue;
        }
        const int width = ::wcwidth(wide);
        columns += width > 0 ? static_cast<std::size_t>(width) : 0;
        text.remove_prefix(used);
    }
    return columns;
}

// Ctrl-], which the character hook gives libedit for a resize: only a bound
// function (redrawAfterResize()) learns where libedit's cursor is.
constexpr int kResizedKey = 0x1d;

// libedit would draw where it believes the cursor is, but the terminal has
// rewrapped the line to its new width (tmux, VTE and kitty do; under xterm
// rows above may stay): so back to the prompt's start, clear all below
// (VT100 escapes, which every such terminal knows) and draw the line anew.
int redrawAfterResize(int /*count*/, int /*key*/) {
    rl_resize_terminal();
    int rows = 0;
    int columns = 0;
    rl_get_screen_size(&rows, &columns);
    const std::size_t before =
        displayWidth(state.prompt) +
        displayWidth(std::string_view(rl_line_buffer, static_cast<std::size_t>(rl_point)));
    const std::size_t up = columns > 0 ? before / static_cast<std::size_t>(columns) : 0;
    std::string back = up > 0 ? "\x1b[" + std::to_string(up) + "A" : std::string();
    back += "\r\x1b[J";
    if (std::fputs(back.c_str(), stdout) != EOF) {
        (void)std::fflush(stdout);
    }
    rl_forced_update_display();
    return 0;
}

// libedit decodes in the locale's character set; "C" would lose all but ASCII.
void chooseCharacterSet() {
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) {
        state.previousLocale = current;
    }
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::btowc(0xE9) == WEOF) {
        (void)std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The character hook of libedit: one character from its bytes.
int nextCharacter(FILE* /*unused*/) {
    std::mbstate_t decoding{};
    for (;;) {
        char c = 0;
        std::size_t got = 0;
        const InputEvent read = readStandardInput(&c, 1, got);
        if (read == InputEvent::kTerminalChanged) {
            const TerminalChange change = takeTerminalChange();
            if (change == TerminalChange::kRedraw) {
                // Continued after Ctrl-Z: the shell left the cursor on a line of its own.
                rl_forced_update_display();
            } else if (change == TerminalChange::kResize) {
                return kResizedKey;
            }
            continue;
        }
        if (read != InputEvent::kData) {
            state.stop = read;
            if (read == InputEvent::kTerminated) {
                detachEditorTerminalInBackground();
            }
            return EOF;
        }
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, &c, 1, &decoding);
        if (used == static_cast<std::size_t>(-1)) {
            decoding = std::mbstate_t{};
        } else if (used != static_cast<std::size_t>(-2)) {  // -2: a character not complete yet
            return static_cast<int>(wide);
        }
    }
}

// The second Tab's list, laid out as libedit's own (down the columns, one
// blank between, each as wide as the widest) but in the columns a match
// shows in, where libedit counts bytes; then the line again below it.
void showMatches(const std::vector<std::string>& matches) {
    std::vector<std::size_t> widths;
    std::size_t widest = 0;
    for (const std::string& match : matches) {
        widths.push_back(displayWidth(match));
        widest = std::max(widest, widths.back());
    }
    int rows = 0;
    int columns = 0;
    rl_get_screen_size(&rows, &columns);
    const std::size_t cell = widest + 1;
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(columns) / (widest + 2));
    const std::size_t lines = (matches.size() + perLine - 1) / perLine;
    std::string text = "\n";
    for (std::size_t line = 0; line < lines; ++line) {
        for (std::size_t at = line; at < matches.size(); at += lines) {
            text += matches[at];
            if (at + lines < matches.size()) {
                text.append(cell - widths[at], ' ');
            }
        }
        text += '\n';
    }
    if (std::fputs(text.c_str(), stdout) != EOF) {
        (void)std::fflush(stdout);
    }
    rl_forced_update_display();
}

char* nextCandidate(const char* /*prefix*/, int call) {
    if (call == 0) {
        state.nextCandidate = 0;
    }
    if (state.nextCandidate == state.candidates.size()) {
        return nullptr;
    }
    // libedit takes each match over and frees it with free().
    return strdup(state.candidates[state.nextCandidate++].c_str());
}

// Tab: the whole line up to the cursor is the prefix (no word breaks), and
// a completion adds nothing after itself. Never falls back to file names.
char** completeAnswer(const char* prefix, int /*start*/, int /*end*/) {
    rl_attempted_completion_over = 1;
    rl_completion_append_character = '\0';
    state.candidates.clear();
    if (state.completer == nullptr || !*state.completer) {
        return nullptr;
    }
    try {
        state.candidates = (*state.completer)(prefix);
    } catch (const std::exception&) {
        // Out of memory while gathering: no completion is offered.
    }
    std::erase_if(state.candidates, hasControlCharacters);
    if (state.candidates.empty()) {
        return nullptr;
    }
    // A second Tab in a row (asked with '?') shows our list; the line stays.
    if (rl_completion_type == '?' && state.candidates.size() > 1) {
        showMatches(state.candidates);
        state.candidates = {prefix};
    }
    return rl_completion_matches(prefix, nextCandidate);
}

char kNoWordBreaks[] = "";

}  // namespace

LineEditor::LineEditor() {
    chooseCharacterSet();
    rl_instream = editorTerminalStream();
    rl_outstream = stdout;
    const bool haveTerminal = rl_instream != nullptr;
    // Signals are EditingTerminal.h's: libedit would pass one it caught to the process group.
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_getc_function = nextCharacter;
    rl_attempted_completion_function = completeAnswer;
    rl_basic_word_break_characters = kNoWordBreaks;
    rl_completer_word_break_characters = kNoWordBreaks;
    rl_completion_append_character = '\0';
    // With neither $EDITRC nor $HOME, libedit reads no ~/.editrc.
    int failed = 0;
    const Status restored =
        runWithoutEnvironment({"EDITRC", "HOME"}, [&failed] { failed = rl_initialize(); });
    if (!restored.ok()) {
        throw std::runtime_error("cannot restore the environment: " + restored.reason());
    }
    if (!haveTerminal || failed != 0 ||
        rl_add_defun("redraw-after-resize", redrawAfterResize, kResizedKey) != 0) {
        throw std::runtime_error("cannot set up line editing");
    }
    using_history();
}

LineEditor::~LineEditor() {
    clear_history();
    if (!state.previousLocale.empty()) {
        (void)std::setlocale(LC_CTYPE, state.previousLocale.c_str());
    }
}

Answer LineEditor::readLine(const std::string& prompt, const Completer& complete) {
    // Outside the foreground, wait here: stopped in libedit, a termination request goes unseen.
    if (!awaitTerminalForeground()) {
        return {.event = terminationRequested() ? InputEvent::kTerminated : InputEvent::kEnd};
    }
    state.prompt = prompt;
    state.completer = &complete;
    state.stop = InputEvent::kData;
    std::unique_ptr<char, void (*)(void*)> typed(nullptr, std::free);
    {
        const EditedQuestion question;
        // The window may have changed between two questions.
        rl_resize_terminal();
        typed.reset(readline(prompt.c_str()));
    }
    state.completer = nullptr;
    if (typed == nullptr || state.stop != InputEvent::kData) {
        const bool interrupted = state.stop == InputEvent::kInterrupted;
        // What follows starts a line of its own; a terminal that fails this is gone.
        if (std::fputs(interrupted ? "^C\n" : "\n", stdout) == EOF || std::fflush(stdout) == EOF) {
            std::clearerr(stdout);
        }
        // Without a stop, libedit saw Ctrl-D on an empty line: the end.
        return {.event = state.stop == InputEvent::kData ? InputEvent::kEnd : state.stop};
    }
    Answer answer{.line = typed.get()};
    if (!answer.line.empty()) {
        add_history(answer.line.c_str());
    }
    return answer;
}
}  // namespace addressbook
