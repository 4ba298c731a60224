// The program at a real terminal, under what a person and the shell do to
// it besides typing: Ctrl-C cancels a question or stops a listing, and at
// "Option: " warns first and ends the session unsaved only when pressed
// again, Ctrl-Z and fg show the half-typed line again, a kill
// of a stopped or background session saves it at once, a resized window
// gets the line drawn anew, and Tab's list of matches lines up by what
// the terminal shows rather than by bytes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "balanced_book.h"
#include "dialogue.h"
#include "harness.h"
#include "terminal.h"

namespace e2e {

using namespace dialogue;

namespace {

const Entry kBob = person("Bob", "Moe", 1, "family");

class PersonAtATerminal : public testing::Test {
protected:
    // Starts the program on `book`, or with `interactive` a shell to start
    // it from; the caller returns at once if this skipped.
    void start(bool interactive = false, const std::string& book = record(kAnnBornInJuly)) {
        sandbox.writeData(book);
        terminal.emplace(sandbox,
                         TerminalCommand{.before = "", .after = "", .interactive = interactive});
        if (!terminal->started()) {
            GTEST_SKIP() << "no real terminal for these tests: " << terminal->why();
        }
    }

    // From the shell's prompt: runs the program and waits for its menu.
    testing::AssertionResult runFromShell() {
        if (testing::AssertionResult shell = terminal->waitForLastLine("$"); !shell) {
            return shell;
        }
        return answer(Terminal::program(), "Option:");
    }

    // Types `text`, presses Enter and waits for `next`.
    testing::AssertionResult answer(std::string_view text, std::string_view next) {
        terminal->type(text);
        terminal->press({"Enter"});
        return terminal->waitForLastLine(next);
    }

    // Answers every question of option 6 after the first `skip`, with `e`.
    testing::AssertionResult answerAll(const Entry& e, std::size_t skip = 0) {
        const std::vector<std::string> values = answerList(e);
        for (std::size_t i = skip; i < std::size(values); ++i) {
            const std::string next =
                i + 1 < std::size(values) ? kAddPromptList[i + 1] : std::string("Option: ");
            if (testing::AssertionResult shown = answer(values[i], next.substr(0, next.size() - 1));
                !shown) {
                return shown;
            }
        }
        return testing::AssertionSuccess();
    }

    std::string data() const { return readFile(sandbox.dataPath()).value_or("<none>"); }

    bool screenHas(std::string_view text) const {
        return terminal->screen().find(text) != std::string::npos;
    }

    Sandbox sandbox;
    std::optional<Terminal> terminal;
};

// Ctrl-C drops the question; twice at "Option: " it ends the session unsaved.
TEST_F(PersonAtATerminal, CtrlCTwiceAtTheMenuEndsUnsaved) {
    start();
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    // Half an entry, dropped: the menu comes back and Bob is not added.
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Bob", "Enter last name:"));
    terminal->type("Mo");
    ASSERT_TRUE(terminal->waitForLastLine("Enter last name: Mo"));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    EXPECT_TRUE(screenHas("Enter last name: Mo^C\n" + kMenu + "Option:"))
        << shown(terminal->screen());
    // A listing's question too; then the book is as it was.
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    terminal->type("Le");
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("1", "Option:"));
    EXPECT_TRUE(screenHas("Option: 1\n" + block(kAnnBornInJuly) + kMenu))
        << shown(terminal->screen());
    // At "Option: " the first only warns; at the second what was typed since
    // the load is lost, and the line says so.
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answerAll(kBob));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    terminal->press({"C-c"});
    EXPECT_EQ(terminal->waitForExit(), 130);
    EXPECT_TRUE(terminal->waitForText("Enter status: family\n" + kMenu + "Option: ^C\n" +
                                      kCtrlCAgain + "Option: ^C\n" + kNotSaved));
    EXPECT_EQ(terminal->modesAfter(), terminal->modesBefore());
    EXPECT_TRUE(sameBytes(data(), record(kAnnBornInJuly)));
}

// A Ctrl-C that drops a question, and then one at "Option: " by a slip of
// the finger, lose nothing: the second only warns, and 8 still saves.
TEST_F(PersonAtATerminal, OneCtrlCAtTheOptionPromptOnlyWarnsAndEightStillSaves) {
    start();
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answerAll(kBob));
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    terminal->type("8");
    terminal->press({"Enter"});
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(terminal->waitForText("Enter lastname: ^C\n" + kMenu + "Option: ^C\n" +
                                      kCtrlCAgain + "Option: 8\n" + kSaved));
    EXPECT_EQ(terminal->modesAfter(), terminal->modesBefore());
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, kBob})));
}

// With only standard input at the terminal (output to a file), the answers
// are read as lines, not edited: a Ctrl-C there still only warns, and the
// session reads on.
TEST_F(PersonAtATerminal, WithOutputToAFileACtrlCAtTheOptionPromptOnlyWarns) {
    sandbox.writeData(record(kAnn));
    const std::string out = sandbox.outside() + "/out.txt";
    terminal.emplace(sandbox, TerminalCommand{.before = "", .after = "> '" + out + "'"});
    if (!terminal->started()) {
        GTEST_SKIP() << "no real terminal for these tests: " << terminal->why();
    }
    // The prompts go to the file: wait there for the first one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!readFile(out).value_or("").ends_with(kOption) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(readFile(out), kLoaded + menu());
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForText(kCtrlCAgain));
    terminal->type(add(kBob) + "8\n");
    EXPECT_EQ(terminal->waitForExit(), 0) << shown(terminal->screen());
    EXPECT_EQ(readFile(out), kLoaded + menu() + kOption + kAddPrompts + menu() + kSaved);
    EXPECT_TRUE(sameBytes(data(), records({kAnn, kBob})));
}

// Ctrl-C during a long listing stops it where it is: the rest is never
// shown, the menu comes back on a line of its own, and the session goes on.
TEST_F(PersonAtATerminal, CtrlCStopsAListingAndTheSessionGoesOn) {
    const std::string book = testing_support::balancedBook(200000);
    start(/*interactive=*/false, book);
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    terminal->type("1");
    terminal->press({"Enter"});
    // Every entry's street; the book's last entry in name order is L199999.
    ASSERT_TRUE(terminal->waitForText(" Main Street\n"));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    const std::string screen = terminal->screen();
    EXPECT_EQ(screen.find("L199999, F199999"), std::string::npos) << shown(screen);
    // The terminal shows the ^C where the listing stopped, not at "Option: ";
    // the menu follows on a line of its own (a piece of the listing the
    // system had taken before the signal may come between).
    const std::size_t cut = screen.rfind("^C");
    const std::size_t menuAgain = screen.rfind("\n" + kMenu + "Option:");
    EXPECT_NE(cut, std::string::npos) << shown(screen);
    EXPECT_NE(menuAgain, std::string::npos) << shown(screen);
    EXPECT_LT(cut, menuAgain) << shown(screen);
    EXPECT_EQ(screen.find("Option: ^C"), std::string::npos) << shown(screen);
    EXPECT_EQ(screen.find(kCtrlCAgain), std::string::npos) << shown(screen);
    terminal->type("8");
    terminal->press({"Enter"});
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(terminal->waitForText("Option: 8\n" + kSaved));
    EXPECT_TRUE(sameBytes(data(), book));
}

TEST_F(PersonAtATerminal, CtrlZAndFgShowThePromptAndTheHalfTypedLineAgain) {
    if (underLauncher()) {
        GTEST_SKIP() << "under valgrind the stop that the program raises never reaches the shell";
    }
    start(/*interactive=*/true);
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(runFromShell());
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Bob", "Enter last name:"));
    ASSERT_TRUE(answer("Moe", "Enter street:"));
    terminal->type("Half");
    ASSERT_TRUE(terminal->waitForLastLine("Enter street: Half"));
    terminal->press({"C-z"});
    ASSERT_TRUE(terminal->waitForLastLine("$"));
    EXPECT_TRUE(screenHas("Stopped")) << shown(terminal->screen());
    ASSERT_TRUE(answer("fg", "Enter street: Half"));
    // The cursor is where it was: what comes next joins the shown text.
    terminal->type("way");
    ASSERT_TRUE(terminal->waitForLastLine("Enter street: Halfway"));
    terminal->press({"Enter"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter city:"));
    Entry halfway = kBob;
    halfway.street = "Halfway";
    ASSERT_TRUE(answerAll(halfway, 3));
    ASSERT_TRUE(answer("8", "$"));
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, halfway})));
}

// A job-control kill ends a session that is stopped or in the background
// at once, saving it, without touching the terminal's modes meanwhile.
TEST_F(PersonAtATerminal, AKillOfAStoppedOrBackgroundSessionSavesItAtOnce) {
    if (underLauncher()) {
        GTEST_SKIP() << "under valgrind the stop that the program raises never reaches the shell";
    }
    struct Case {
        const char* name;
        const char* afterStop;  // what the shell does before the kill
        const char* kill;
    };
    for (const Case& each : {Case{"stopped, kill", "", "kill %1"},
                             Case{"in the background, kill -HUP", "bg", "kill -HUP %1"}}) {
        SCOPED_TRACE(each.name);
        terminal.reset();
        Sandbox own;
        own.writeData(record(kAnnBornInJuly));
        terminal.emplace(own, TerminalCommand{.before = "", .after = "", .interactive = true});
        if (!terminal->started()) {
            GTEST_SKIP() << "no real terminal for these tests: " << terminal->why();
        }
        ASSERT_TRUE(terminal->waitForLastLine("$"));
        const std::string shellModes = terminal->modesNow();
        ASSERT_TRUE(runFromShell());
        ASSERT_TRUE(answer("6", "Enter first name:"));
        ASSERT_TRUE(answerAll(kBob));
        ASSERT_TRUE(answer("6", "Enter first name:"));
        terminal->type("Car");
        ASSERT_TRUE(terminal->waitForLastLine("Enter first name: Car"));
        terminal->press({"C-z"});
        ASSERT_TRUE(terminal->waitForLastLine("$"));
        if (*each.afterStop != '\0') {
            ASSERT_TRUE(answer(each.afterStop, "$"));
        }
        terminal->type(each.kill);
        terminal->press({"Enter"});
        EXPECT_TRUE(terminal->waitForText("Address book saved.\n"));
        // The shell tells how the job ended before its next prompt: "Done"
        // for status 0.
        ASSERT_TRUE(answer("true", "$"));
        EXPECT_TRUE(terminal->waitForText("Done"));
        EXPECT_TRUE(
            sameBytes(readFile(own.dataPath()).value_or(""), records({kAnnBornInJuly, kBob})));
        ASSERT_TRUE(terminal->waitForLastLine("$"));
        EXPECT_EQ(terminal->modesNow(), shellModes);
    }
}

TEST_F(PersonAtATerminal, AResizedWindowGetsTheLineDrawnAnew) {
    start();
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Bob", "Enter last name:"));
    ASSERT_TRUE(answer("Moe", "Enter street:"));
    terminal->type("Pennsylvania Avenue Northwest");
    ASSERT_TRUE(terminal->waitForLastLine("Enter street: Pennsylvania Avenue Northwest"));
    // Narrower: the line wraps; the edit at its start shows where it is.
    terminal->resize(30, 20);
    terminal->press({"C-a"});
    terminal->type("X");
    EXPECT_TRUE(
        terminal->waitForText("Enter last name: Moe\nEnter street: XPennsylvania Av\n"
                              "enue Northwest\n"));
    // Wider again: one line.
    terminal->resize(100, 20);
    terminal->press({"C-e"});
    terminal->type("Y");
    EXPECT_TRUE(terminal->waitForLastLine("Enter street: XPennsylvania Avenue NorthwestY"));
    Entry moved = kBob;
    moved.street = "XPennsylvania Avenue NorthwestY";
    terminal->press({"Enter"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter city:"));
    ASSERT_TRUE(answerAll(moved, 3));
    terminal->press({"C-d"});
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, moved})));
}

TEST_F(PersonAtATerminal, TabListsMatchesInColumnsAsWideAsTheyShow) {
    // Last names of one, two and three bytes a character, and of two
    // columns a character.
    std::string book;
    for (const char* last :
         {"Aaaa", "Ab", "Acccccc", "Ad", "A\u00e9", "A\u00e9\u00e9", "A\u4eac", "A\u6771\u4eac"}) {
        book += record(person("F", last));
    }
    sandbox.writeData(book);
    terminal.emplace(sandbox);
    if (!terminal->started()) {
        GTEST_SKIP() << "no real terminal for these tests: " << terminal->why();
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    terminal->type("A");
    terminal->press({"Tab"});
    terminal->press({"Tab"});
    // Eight columns a match (the widest, Acccccc, and a blank), all on one
    // line of the 120-column window.
    EXPECT_TRUE(terminal->waitForText(
        "Enter lastname: A\n"
        "Aaaa    Ab      Acccccc Ad      A\u00e9      A\u00e9\u00e9     A\u4eac     "
        "A\u6771\u4eac\n"
        "Enter lastname: A\n"));
    ASSERT_TRUE(answer("\u00e9", "Option:"));
    EXPECT_TRUE(screenHas(block(person("F", "A\u00e9")))) << shown(terminal->screen());
}

}  // namespace
}  // namespace e2e
