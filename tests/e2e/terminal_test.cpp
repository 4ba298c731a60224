// The program at a real terminal (tmux): editing keys shape the answer
// that is stored, Up and Down recall earlier answers, Tab completes from
// the book at options 3, 5 and 7 and at option 6's city, state and status
// and nowhere else, Ctrl-D saves, signals
// leave the terminal's modes as they were, and listings show control
// characters as text instead of sending them to the terminal.
#include "terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

const Entry kBob = person("Bob", "Lee", 1, "family");
const Entry kZed = person("Zed", "Leeds", 2, "best friend");

// A stored entry whose fields would program a terminal: retitle the
// window, clear the screen, and a DEL.
Entry hostile() {
    Entry eve = person("Eve", "Evil", 3, "bad\x7f");
    eve.street = "\x1b]0;pwned\x07";
    eve.city = "\x1b[2J";
    return eve;
}

class AtATerminal : public testing::Test {
protected:
    // Starts the program; the caller returns at once if this skipped.
    void start(const std::optional<std::string>& data, const TerminalCommand& command = {}) {
        if (data) {
            sandbox.writeData(*data);
        }
        terminal.emplace(sandbox, command);
        if (!terminal->started()) {
            GTEST_SKIP() << "no real terminal for these tests: " << terminal->why();
        }
    }

    // Types `answer`, presses Enter and waits for `next`.
    testing::AssertionResult answer(std::string_view text, std::string_view next) {
        terminal->type(text);
        terminal->press({"Enter"});
        return terminal->waitForLastLine(next);
    }

    // Ctrl-D at "Option: ": the book is saved and the program ends with 0.
    void endWithCtrlD() {
        terminal->press({"C-d"});
        EXPECT_EQ(terminal->waitForExit(), 0) << shown(terminal->screen());
        EXPECT_TRUE(terminal->waitForText("Option: ^D\nAddress book saved.\n"));
        EXPECT_EQ(terminal->modesAfter(), terminal->modesBefore());
    }

    std::string data() const { return readFile(sandbox.dataPath()).value_or("<none>"); }

    Sandbox sandbox;
    std::optional<Terminal> terminal;
};

TEST_F(AtATerminal, EditingKeysShapeTheStoredAnswer) {
    start(std::nullopt);
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    terminal->type("xnnq");
    terminal->press({"Home", "DC"});
    terminal->type("A");
    terminal->press({"End", "BSpace", "Enter"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter last name:"));
    terminal->type("Lexyz");
    terminal->press({"Left", "Left", "Left", "C-k"});
    ASSERT_TRUE(answer("e", "Enter street:"));
    terminal->type("1 Ann Road Old");
    terminal->press({"C-w", "BSpace", "Enter"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter city:"));
    terminal->type("eeville");
    terminal->press({"C-a"});
    terminal->type("L");
    terminal->press({"C-e"});
    ASSERT_TRUE(answer("", "Enter state:"));
    terminal->type("STLee");
    terminal->press({"Home", "Right", "Right"});
    ASSERT_TRUE(answer("-", "Enter zip:"));
    ASSERT_TRUE(answer("ZAnn", "Enter month number of birth:"));
    // Answers are checked as when piped.
    ASSERT_TRUE(answer("July", "Enter month number of birth:"));
    ASSERT_TRUE(answer("7", "Enter day of month of birth:"));
    ASSERT_TRUE(answer("2", "Enter year of birth:"));
    ASSERT_TRUE(answer("1990", "Enter phone number:"));
    ASSERT_TRUE(answer("555-Ann", "Enter status:"));
    ASSERT_TRUE(answer("", "Enter status:"));
    ASSERT_TRUE(answer("friend", "Option:"));
    const std::string screen = terminal->screen();
    EXPECT_NE(screen.find("Enter first name: Ann\nEnter last name: Lee\n"
                          "Enter street: 1 Ann Road\nEnter city: Leeville\n"
                          "Enter state: ST-Lee\n"),
              std::string::npos)
        << shown(screen);
    EXPECT_NE(screen.find("Enter month number of birth: July\nError: Value should be a number.\n"
                          "Enter month number of birth: 7\n"),
              std::string::npos)
        << shown(screen);
    EXPECT_NE(screen.find("Enter status:\nError: Enter a value.\nEnter status: friend\n"),
              std::string::npos)
        << shown(screen);
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), record(kAnnBornInJuly)));
}

TEST_F(AtATerminal, UpAndDownRecallEarlierAnswersOfAnyPrompt) {
    start(records({kAnnBornInJuly}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("", "Option:"));  // an empty answer is not kept
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    ASSERT_TRUE(answer("Lee", "Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Bob", "Enter last name:"));
    // Newest first: Bob, 6, Lee, 3; then back down to Lee.
    terminal->press({"Up", "Up", "Up", "Up", "Down"});
    ASSERT_TRUE(answer("", "Enter street:"));
    for (const char* field :
         {"1 Bob Road", "Leeville", "ST-Lee", "ZBob", "1", "2", "1990", "555-Bob"}) {
        terminal->type(field);
        terminal->press({"Enter"});
    }
    ASSERT_TRUE(terminal->waitForLastLine("Enter status:"));
    ASSERT_TRUE(answer("family", "Option:"));
    EXPECT_NE(terminal->screen().find("Enter last name: Lee\n"), std::string::npos)
        << shown(terminal->screen());
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, kBob})));
}

TEST_F(AtATerminal, TabCompletesFromTheBookAtOptionsThreeFiveAndSeven) {
    start(records({kAnnBornInJuly, kBob, kZed, hostile()}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    // Option 3, a unique match: the whole last name.
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    terminal->type("Leed");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter lastname: Leeds"));
    ASSERT_TRUE(answer("", "Option:"));
    EXPECT_TRUE(terminal->waitForText("Enter lastname: Leeds\n" + block(kZed)));
    // Several matches: the common part, and a second Tab lists them.
    ASSERT_TRUE(answer("3", "Enter lastname:"));
    terminal->type("L");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter lastname: Lee"));
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForText("\nLee   Leeds\nEnter lastname: Lee"));
    ASSERT_TRUE(answer("", "Option:"));
    EXPECT_TRUE(
        terminal->waitForText("Enter lastname: Lee\n" + block(kAnnBornInJuly) + block(kBob)));
    // Option 5: the whole answer is completed, blank included, without a
    // backslash or a blank added (either would match no entry).
    ASSERT_TRUE(answer("5", "Enter status:"));
    terminal->type("best f");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter status: best friend"));
    ASSERT_TRUE(answer("", "Option:"));
    EXPECT_TRUE(terminal->waitForText("Enter status: best friend\n" + block(kZed)));
    // Option 7: last names, then the first names under the one given.
    ASSERT_TRUE(answer("7", "Enter last name:"));
    terminal->type("L");
    terminal->press({"Tab", "Tab"});
    ASSERT_TRUE(terminal->waitForText("\nLee   Leeds\nEnter last name: Lee"));
    ASSERT_TRUE(answer("", "Enter first name:"));
    terminal->press({"Tab", "Tab"});
    ASSERT_TRUE(terminal->waitForText("\nAnn Bob\nEnter first name:"));
    terminal->type("B");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter first name: Bob"));
    ASSERT_TRUE(answer("", "Option:"));
    endWithCtrlD();
    // Pre-order: Ann at the top, Eve to its left, Zed moved up into Bob's place.
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, hostile(), kZed})));
}

// Option 6 completes its city, state and status from the values stored in
// those fields; its other questions complete nothing, though stored streets,
// zips and phone numbers start as typed here.
TEST_F(AtATerminal, TabCompletesCityStateAndStatusAtOptionSix) {
    start(records({kAnnBornInJuly, kBob, kZed, hostile()}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Cy", "Enter last name:"));
    ASSERT_TRUE(answer("Lark", "Enter street:"));
    terminal->type("1 ");
    terminal->press({"Tab"});
    terminal->type("Cy Road");
    ASSERT_TRUE(terminal->waitForLastLine("Enter street: 1 Cy Road"));
    ASSERT_TRUE(answer("", "Enter city:"));
    // Two cities share "Lee"; Eve's, a screen-clearing sequence, is never
    // offered, so it neither stops the common part nor reaches the list.
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter city: Lee"));
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForText("\nLeedsville Leeville\nEnter city: Lee"));
    terminal->type("v");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter city: Leeville"));
    ASSERT_TRUE(answer("", "Enter state:"));
    terminal->type("ST-Leed");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter state: ST-Leeds"));
    ASSERT_TRUE(answer("", "Enter zip:"));
    terminal->type("Z");
    terminal->press({"Tab"});
    terminal->type("Cy");
    ASSERT_TRUE(terminal->waitForLastLine("Enter zip: ZCy"));
    ASSERT_TRUE(answer("", "Enter month number of birth:"));
    ASSERT_TRUE(answer("4", "Enter day of month of birth:"));
    ASSERT_TRUE(answer("2", "Enter year of birth:"));
    ASSERT_TRUE(answer("1990", "Enter phone number:"));
    terminal->type("555-");
    terminal->press({"Tab"});
    terminal->type("Cy");
    ASSERT_TRUE(terminal->waitForLastLine("Enter phone number: 555-Cy"));
    ASSERT_TRUE(answer("", "Enter status:"));
    // Eve's "bad\x7f" is left out, so "best friend" is the one match.
    terminal->type("b");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter status: best friend"));
    ASSERT_TRUE(answer("", "Option:"));
    endWithCtrlD();
    Entry cy = person("Cy", "Lark", 4, "best friend");
    cy.city = kAnnBornInJuly.city;
    cy.state = kZed.state;
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, hostile(), cy, kBob, kZed})));
}

// Option 6 offers what the book holds when Tab is pressed: not the city of
// an entry deleted in the same session, and the state and status of one
// added in it.
TEST_F(AtATerminal, OptionSixCompletesFromTheBookAsItIsNow) {
    start(records({kAnnBornInJuly, kZed}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("7", "Enter last name:"));
    ASSERT_TRUE(answer("Leeds", "Enter first name:"));
    ASSERT_TRUE(answer("Zed", "Option:"));
    Entry cy = person("Cy", "Lark", 4, "new");
    cy.city = kAnnBornInJuly.city;
    Entry di = person("Di", "Lark", 5, "new");
    di.city = kAnnBornInJuly.city;
    di.state = cy.state;
    for (const Entry* each : {&cy, &di}) {
        ASSERT_TRUE(answer("6", "Enter first name:"));
        ASSERT_TRUE(answer(each->first, "Enter last name:"));
        ASSERT_TRUE(answer(each->last, "Enter street:"));
        ASSERT_TRUE(answer(each->street, "Enter city:"));
        terminal->type("Lee");  // Leedsville went with Zed
        terminal->press({"Tab"});
        ASSERT_TRUE(terminal->waitForLastLine("Enter city: Leeville"));
        ASSERT_TRUE(answer("", "Enter state:"));
        if (each == &cy) {
            ASSERT_TRUE(answer(each->state, "Enter zip:"));
        } else {
            terminal->type("ST-La");  // Cy's, added a moment ago
            terminal->press({"Tab"});
            ASSERT_TRUE(terminal->waitForLastLine("Enter state: ST-Lark"));
            ASSERT_TRUE(answer("", "Enter zip:"));
        }
        ASSERT_TRUE(answer(each->zip, "Enter month number of birth:"));
        ASSERT_TRUE(answer(std::to_string(each->month), "Enter day of month of birth:"));
        ASSERT_TRUE(answer("2", "Enter year of birth:"));
        ASSERT_TRUE(answer("1990", "Enter phone number:"));
        ASSERT_TRUE(answer(each->phone, "Enter status:"));
        if (each == &cy) {
            ASSERT_TRUE(answer(each->status, "Option:"));
        } else {
            terminal->type("n");
            terminal->press({"Tab"});
            ASSERT_TRUE(terminal->waitForLastLine("Enter status: new"));
            ASSERT_TRUE(answer("", "Option:"));
        }
    }
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, cy, di})));
}

// Piped input at option 6 is read as it comes, a tab byte included, even
// with the listings at a terminal.
TEST_F(AtATerminal, PipedInputAtOptionSixKeepsItsTabs) {
    start(records({kAnnBornInJuly}),
          {.before = "printf '6\\nCy\\nLark\\n1\\nLee\\t\\nST\\t\\nZ\\n4\\n2\\n1990\\n555\\n"
                     "f\\t\\n8\\n' |",
           .after = ""});
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(terminal->waitForExit(), 0);
    const Entry cy{"Cy", "Lark", "1", "Lee\t", "ST\t", "Z", 4, 2, 1990, "555", "f\t"};
    EXPECT_TRUE(sameBytes(data(), records({kAnnBornInJuly, cy})));
}

// Characters of several bytes are typed, edited, completed and stored as
// their UTF-8 bytes.
TEST_F(AtATerminal, TextBeyondAsciiKeepsItsBytes) {
    const Entry muller = person("J\xc3\xbcrgen", "M\xc3\xbcller", 5, "Kollege");
    start(records({muller}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("7", "Enter last name:"));
    terminal->type("M\xc3\xbc");
    terminal->press({"Tab"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter last name: M\xc3\xbcller"));
    ASSERT_TRUE(answer("", "Enter first name:"));
    // An \xc3\xa9 typed by mistake, taken back as one character.
    terminal->type("J\xc3\xa9");
    terminal->press({"BSpace"});
    terminal->type("\xc3\xbcrgen");
    ASSERT_TRUE(answer("", "Option:"));
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), ""));  // the entry was found and deleted
}

TEST_F(AtATerminal, TabCompletesNothingAtOtherPrompts) {
    start(records({kAnnBornInJuly}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    // Neither the file name data.txt nor a stored name.
    terminal->type("da");
    terminal->press({"Tab"});
    terminal->type("n");
    ASSERT_TRUE(terminal->waitForLastLine("Enter first name: dan"));
    ASSERT_TRUE(answer("", "Enter last name:"));
    terminal->type("Le");
    terminal->press({"Tab"});
    terminal->type("w");
    ASSERT_TRUE(terminal->waitForLastLine("Enter last name: Lew"));
    terminal->press({"C-a", "C-k", "C-d"});
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(sameBytes(data(), record(kAnnBornInJuly)));
}

TEST_F(AtATerminal, ListingsShowControlCharactersInsteadOfSendingThem) {
    start(records({hostile()}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    const std::string title = terminal->title();
    ASSERT_TRUE(answer("1", "Option:"));
    EXPECT_TRUE(
        terminal->waitForText("Evil, Eve\n555-Eve, bad^?\n^[]0;pwned^G\n^[[2J, ST-Evil, "
                              "ZEve\n3/2/1990\n"));
    EXPECT_EQ(terminal->title(), title);
    EXPECT_NE(terminal->title(), "pwned");
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), record(hostile())));
}

TEST_F(AtATerminal, PipedInputStillGetsVisibleListings) {
    start(records({hostile()}), {.before = "printf '2\\n8\\n' |", .after = ""});
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(terminal->waitForText("^[]0;pwned^G\n^[[2J, ST-Evil, ZEve\n"));
    EXPECT_NE(terminal->title(), "pwned");
}

TEST_F(AtATerminal, OutputToAFileKeepsEveryByte) {
    start(records({hostile()}), {.before = "", .after = "> ../listing"});
    if (IsSkipped()) {
        return;
    }
    // Typed at the terminal, but nothing is shown on it: the program reads
    // lines as from a pipe, and the terminal's own line editing applies.
    terminal->type("1x");
    terminal->press({"BSpace", "Enter"});
    terminal->type("8");
    terminal->press({"Enter"});
    EXPECT_EQ(terminal->waitForExit(), 0);
    EXPECT_TRUE(sameBytes(readFile(sandbox.outside() + "/listing").value_or(""),
                          session(menu() + block(hostile()) + menu())));
}

// A hang-up or termination request at a question ends the input: the
// book is saved, and libedit has given the terminal its modes back.
TEST_F(AtATerminal, HangUpAndTerminationSaveWithTheTerminalAsItWas) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal == SIGHUP ? "SIGHUP" : "SIGTERM");
        Sandbox own;
        own.writeData(record(kAnnBornInJuly));
        Terminal at(own);
        if (!at.started()) {
            GTEST_SKIP() << "no real terminal for these tests: " << at.why();
        }
        ASSERT_TRUE(at.waitForLastLine("Option:"));
        at.type("6");
        at.press({"Enter"});
        ASSERT_TRUE(at.waitForLastLine("Enter first name:"));
        at.type("Bo");
        ASSERT_TRUE(at.waitForLastLine("Enter first name: Bo"));
        const pid_t program = at.programPid();
        ASSERT_GT(program, 0);
        ASSERT_EQ(::kill(program, signal), 0);
        EXPECT_EQ(at.waitForExit(), 0);
        EXPECT_TRUE(at.waitForText("Enter first name: Bo\nAddress book saved.\n"));
        EXPECT_EQ(at.modesAfter(), at.modesBefore());
        EXPECT_TRUE(sameBytes(readFile(own.dataPath()).value_or(""), record(kAnnBornInJuly)));
    }
}

TEST_F(AtATerminal, CtrlZGivesTheTerminalBackUntilContinued) {
    if (underLauncher()) {
        GTEST_SKIP() << "under valgrind the stop that the program raises in its handler never "
                        "reaches the shell";
    }
    start(records({kAnnBornInJuly}), {.before = "", .after = "", .asJob = true});
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    const std::string editing = terminal->modesNow();
    ASSERT_NE(editing, terminal->modesBefore());
    terminal->type("3");
    // The terminal drops input not read yet when Ctrl-Z stops a program, so
    // the 3 must have been read (and echoed) first.
    ASSERT_TRUE(terminal->waitForLastLine("Option: 3"));
    terminal->press({"C-z"});
    // The shell resumes the program at once, once it has seen the modes.
    EXPECT_EQ(terminal->waitForStoppedModes(), terminal->modesBefore());
    EXPECT_TRUE(terminal->waitForModes(editing));
    terminal->press({"Enter"});
    ASSERT_TRUE(terminal->waitForLastLine("Enter lastname:"));
    ASSERT_TRUE(answer("Lee", "Option:"));
    EXPECT_TRUE(terminal->waitForText("Enter lastname: Lee\n" + block(kAnnBornInJuly)));
    endWithCtrlD();
}

// Lines on standard error that carry text of the book's (a name the load
// found twice, a name typed) show its controls as listings do.
TEST_F(AtATerminal, ErrorLinesShowControlCharactersInsteadOfSendingThem) {
    Entry twice = person("Eve\x1b]0;pwned\x07", "Evil");
    start(records({twice, twice}));
    if (IsSkipped()) {
        return;
    }
    const std::string title = terminal->title();
    EXPECT_EQ(terminal->waitForExit(), 1);
    EXPECT_TRUE(
        terminal->waitForText("Error: Could not load data.txt: line 9: a second entry "
                              "for Eve^[]0;pwned^G Evil (the first is at line 1)\n"));
    EXPECT_NE(terminal->title(), "pwned");
    EXPECT_EQ(terminal->title(), title);
}

// A person is told at once that the name is taken: the nine questions after
// it are not asked, and the stored entry stays as it was.
TEST_F(AtATerminal, ADuplicateAddStopsRightAfterTheSecondName) {
    start(records({kAnnBornInJuly}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Ann", "Enter last name:"));
    ASSERT_TRUE(answer("Lee", "Option:"));
    EXPECT_TRUE(terminal->waitForText(
        "Enter last name: Lee\nError: Ann Lee is already in the book; delete that entry first "
        "(7) to replace it\nMenu\n"));
    EXPECT_EQ(terminal->screen().find("Enter street:"), std::string::npos)
        << shown(terminal->screen());
    ASSERT_TRUE(answer("6", "Enter first name:"));
    ASSERT_TRUE(answer("Bob", "Enter last name:"));
    ASSERT_TRUE(answer("Lee", "Enter street:"));
    terminal->press({"C-c"});
    ASSERT_TRUE(terminal->waitForLastLine("Option:"));
    endWithCtrlD();
    EXPECT_TRUE(sameBytes(data(), record(kAnnBornInJuly))) << "nothing added: nothing written";
}

}  // namespace
}  // namespace e2e
