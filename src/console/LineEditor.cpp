#include "console/LineEditor.h"

#include <editline/readline.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/VisibleControls.h"
#include "platform/StandardStreams.h"

namespace {

// libedit keeps one line per process, so the editor's state is global too.
struct EditorState {
    termios terminalModes{};  // as the terminal was before the first question
    bool haveTerminalModes = false;
    std::string previousLocale;
    const Completer* completer = nullptr;  // the current question's, if any
    std::vector<std::string> candidates;   // of the Tab being answered
    std::size_t nextCandidate = 0;
};
EditorState state;

// A signal whose default action the editor replaces while it exists.
struct TakenSignal {
    int signal;
    void (*handler)(int);
    int flags;
    struct sigaction previous {};
    bool taken = false;
};

void restoreTerminalModes() {
    if (state.haveTerminalModes) {
        // Nothing is left to do about a failure: the program is ending or
        // stopping, and the terminal is as good as it gets.
        (void)tcsetattr(STDIN_FILENO, TCSANOW, &state.terminalModes);
    }
}

extern "C" void endWithTerminalModes(int signal) {
    restoreTerminalModes();
    // The handler was reset on entry and the signal is not blocked in it,
    // so this ends the program as the signal would have.
    (void)raise(signal);
}

extern "C" void stopWithTerminalModes(int signal) {
    const int savedErrno = errno;
    termios editing{};
    const bool haveEditing = tcgetattr(STDIN_FILENO, &editing) == 0;
    restoreTerminalModes();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    (void)sigaction(signal, &stop, nullptr);
    sigset_t only;
    (void)sigemptyset(&only);
    (void)sigaddset(&only, signal);
    (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)raise(signal);  // stops here until continued
    struct sigaction again {};
    again.sa_handler = stopWithTerminalModes;
    again.sa_flags = SA_RESTART;
    (void)sigaction(signal, &again, nullptr);
    if (haveEditing) {
        (void)tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    }
    errno = savedErrno;
}

// Interrupt, quit, hang-up and termination end the program and get the
// terminal's modes back first; a stop gives them back until continued.
const int kEndOnce = static_cast<int>(SA_RESETHAND | SA_NODEFER);
TakenSignal takenSignals[] = {
    {SIGINT, endWithTerminalModes, kEndOnce},      // Ctrl-C
    {SIGQUIT, endWithTerminalModes, kEndOnce},     // Ctrl-backslash
    {SIGHUP, endWithTerminalModes, kEndOnce},      // the terminal has gone
    {SIGTERM, endWithTerminalModes, kEndOnce},     // kill
    {SIGTSTP, stopWithTerminalModes, SA_RESTART},  // Ctrl-Z
};

// Takes over each signal the program does not handle itself.
void takeSignals() {
    for (TakenSignal& each : takenSignals) {
        if (sigaction(each.signal, nullptr, &each.previous) != 0 ||
            each.previous.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = each.handler;
        action.sa_flags = each.flags;
        each.taken = sigaction(each.signal, &action, nullptr) == 0;
    }
}

void giveSignalsBack() {
    for (TakenSignal& each : takenSignals) {
        if (each.taken) {
            (void)sigaction(each.signal, &each.previous, nullptr);
            each.taken = false;
        }
    }
}

// libedit decodes typed characters in the locale's character set, and the
// plain "C" locale has none beyond ASCII: every other byte would be lost.
// Terminals send UTF-8 then.
void chooseCharacterSet() {
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) {
        state.previousLocale = current;
    }
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::btowc(0xE9) == WEOF) {
        (void)std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// libedit's initialisation reads key bindings from $EDITRC or ~/.editrc;
// with neither variable set it reads nothing.
int initialiseWithoutStartupFile() {
    std::optional<std::string> saved[2];
    const char* const names[2] = {"EDITRC", "HOME"};
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) {
            saved[i] = value;
            (void)unsetenv(names[i]);
        }
    }
    const int failed = rl_initialize();
    for (int i = 0; i < 2; ++i) {
        if (saved[i] && setenv(names[i], saved[i]->c_str(), 1) != 0) {
            throw std::runtime_error("cannot restore the environment");
        }
    }
    return failed;
}

// The character hook of libedit: one character from its bytes.
int nextCharacter(FILE* /*unused*/) {
    std::mbstate_t decoding{};
    for (;;) {
        // The one read of standard input at a terminal: it ends, as the end
        // of the input does, on a hang-up or termination request.
        char c = 0;
        if (readStandardInput(&c, 1) != 1) {
            return EOF;
        }
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, &c, 1, &decoding);
        if (used == static_cast<std::size_t>(-2)) {
            continue;  // a character of several bytes, not complete yet
        }
        if (used == static_cast<std::size_t>(-1)) {
            decoding = std::mbstate_t{};
            continue;
        }
        return static_cast<int>(wide);
    }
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
        state.candidates.clear();
    }
    std::erase_if(state.candidates,
                  [](const std::string& candidate) { return hasControlCharacters(candidate); });
    if (state.candidates.empty()) {
        return nullptr;
    }
    return rl_completion_matches(prefix, nextCandidate);
}

char kNoWordBreaks[] = "";

}  // namespace

LineEditor::LineEditor() {
    chooseCharacterSet();
    state.haveTerminalModes = tcgetattr(STDIN_FILENO, &state.terminalModes) == 0;
    // libedit's own handling would send a caught signal on to the whole
    // process group; the handlers above keep it to this process.
    rl_catch_signals = 0;
    rl_getc_function = nextCharacter;
    rl_attempted_completion_function = completeAnswer;
    rl_basic_word_break_characters = kNoWordBreaks;
    rl_completer_word_break_characters = kNoWordBreaks;
    rl_completion_append_character = '\0';
    if (initialiseWithoutStartupFile() != 0) {
        throw std::runtime_error("cannot set up line editing");
    }
    using_history();
    takeSignals();
}

LineEditor::~LineEditor() {
    giveSignalsBack();
    clear_history();
    if (!state.previousLocale.empty()) {
        (void)std::setlocale(LC_CTYPE, state.previousLocale.c_str());
    }
}

std::optional<std::string> LineEditor::readLine(const std::string& prompt,
                                                const Completer& complete) {
    state.completer = &complete;
    // Without its signal handling libedit does not follow a resized
    // window by itself; a question asks the terminal's size afresh.
    rl_resize_terminal();
    const std::unique_ptr<char, void (*)(void*)> typed(readline(prompt.c_str()), std::free);
    state.completer = nullptr;
    if (typed == nullptr) {
        // libedit leaves the cursor after the prompt; what follows the end
        // of the input starts a line of its own. A terminal that cannot
        // take it has gone, and the input has ended anyway.
        if (std::fputc('\n', stdout) == EOF || std::fflush(stdout) == EOF) {
            std::clearerr(stdout);
        }
        return std::nullopt;
    }
    std::string line(typed.get());
    if (!line.empty()) {
        add_history(line.c_str());
    }
    return line;
}
