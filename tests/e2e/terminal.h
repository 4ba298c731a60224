// Runs the real addressbook program at a real terminal: a tmux server on a
// socket of the test's own (in the sandbox), one detached 120x40 window whose shell records
// the terminal's modes (stty -g) before and after the program and the
// program's exit status, all beside the sandbox's work directory. The
// window stays after the program ends, so its screen can still be read.
//
// Keys are sent with tmux send-keys; a test waits for each prompt by
// polling the screen (capture-pane), never by sleeping long. Destroying the
// terminal kills its own tmux server and nothing else.
//
// Under ADDRESSBOOK_LAUNCHER the program runs through the launcher, and
// every wait is allowed a long time.
#ifndef ADDRESSBOOK_TESTS_E2E_TERMINAL_H
#define ADDRESSBOOK_TESTS_E2E_TERMINAL_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace e2e {

// How the program's shell command line looks around the program itself.
struct TerminalCommand {
    std::string before;  // shell words before the program, e.g. "printf '8\n' |"
    std::string after;   // and after it, e.g. "> out.txt"
    // The program runs as a job of its own, as from an interactive shell:
    // when it stops, the shell records the terminal's modes and resumes it
    // with fg (whose status is the one recorded).
    bool asJob = false;
    // No program is started: the window holds an interactive bash (prompt
    // "$ ", no start-up files) for the test to type command lines at, the
    // program's among them (program()). Nothing is recorded then.
    bool interactive = false;
};

class Terminal {
public:
    Terminal(const Sandbox& sandbox, const TerminalCommand& command = {});
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // False when tmux could not start here; why() says what happened.
    bool started() const { return started_; }
    const std::string& why() const { return why_; }

    // Sends `text` as typed characters, and keys by their tmux names
    // ("Left", "BSpace", "Tab", "C-d", "Enter", ...).
    void type(std::string_view text);
    void press(std::initializer_list<std::string_view> keys);

    // Everything shown so far, scrolled-off lines included, each line
    // without its trailing blanks, with no empty lines at the end.
    std::string screen() const;
    // The last line of screen().
    std::string lastLine() const;

    // Waits until the screen has changed since the last keys were sent and
    // its last line is `line` (a prompt without its trailing blank).
    testing::AssertionResult waitForLastLine(std::string_view line);
    // Waits until the screen holds `text`.
    testing::AssertionResult waitForText(std::string_view text);
    // Waits for the program's shell to finish and returns the program's exit
    // status as the shell saw it (128 + n for a signal n); nothing on a
    // timeout.
    std::optional<int> waitForExit();

    // The shell words that run the program, for an interactive terminal.
    static std::string program();
    // Gives the window a new size, as a person dragging its corner does.
    void resize(int columns, int rows);

    // The pane's title, as a program may set it with an escape sequence.
    std::string title() const;
    // The terminal's modes now, and as the shell found them before and
    // after the program (empty until written).
    std::string modesNow() const;
    std::string modesBefore() const;
    std::string modesAfter() const;
    // Waits for the program to stop (asJob) and returns the modes the
    // shell found then; empty on a timeout.
    std::string waitForStoppedModes() const;
    // Waits until the terminal's modes are `modes`.
    testing::AssertionResult waitForModes(const std::string& modes);
    // The program's process id, once it runs (0 if not found).
    int programPid() const;

private:
    // Runs one tmux command on this terminal's socket; its standard output,
    // or nothing when it failed.
    std::optional<std::string> tmux(const std::vector<std::string>& words) const;
    std::string format(std::string_view formatText) const;

    std::string socket_;
    std::string files_;  // where the shell leaves modes and status
    bool started_ = false;
    std::string why_;
    std::string sinceKeys_;  // the screen when keys were last sent
};

// The screen text with every line end shown, for failure messages.
std::string shown(const std::string& screen);

}  // namespace e2e

#endif  // ADDRESSBOOK_TESTS_E2E_TERMINAL_H
