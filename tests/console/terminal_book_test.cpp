// The address book for a person at a terminal: which questions offer
// completions and from what, taken from the book at the moment of asking,
// listings that show control characters only when asked to, and Ctrl-C at
// "Option: " ending the session only when pressed twice.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/AddressBook.h"
#include "console/LineSource.h"
#include "dialogue.h"
#include "fixtures.h"
#include "line_ends.h"
#include "platform/Signals.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using testing_support::CapturedErrors;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Names = std::vector<std::string>;

std::string record(const std::string& first, const std::string& last, const std::string& status,
                   const std::string& city = "city", const std::string& state = "st") {
    return fixtures::record(fixtures::plainPerson(first, last, status, city, state));
}

// The answer that stands for Ctrl-C: the question is interrupted.
const std::string kCtrlC = "^C";

// Answers from a list, noting for each question what an empty prefix and
// the prefix "L" would complete to, or that nothing is offered.
class RecordingLines : public LineSource {
public:
    explicit RecordingLines(std::vector<std::string> answers) : answers_(std::move(answers)) {}

    Answer readLine(const std::string& prompt, const Completer& complete) override {
        Asked asked{prompt, std::nullopt, std::nullopt};
        if (complete) {
            asked.all = complete("");
            asked.fromL = complete("L");
        }
        questions.push_back(asked);
        if (next_ == answers_.size()) {
            return {.event = InputEvent::kEnd};
        }
        if (answers_[next_] == kCtrlC) {
            ++next_;
            return {.event = InputEvent::kInterrupted};
        }
        return {.line = answers_[next_++]};
    }

    struct Asked {
        std::string prompt;
        std::optional<Names> all;
        std::optional<Names> fromL;
    };
    std::vector<Asked> questions;

private:
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
};

TEST(AddressBookAtATerminal, CompletesFromTheBookWhereAsked) {
    TempDir dir;
    writeFile(dir.file("data.txt"), record("Ann", "Lee", "friend", "Oakdale", "CA") +
                                        record("Bob", "Lee", "best friend", "Lakeside", "IL") +
                                        record("Al", "Moss", "family", "Leeds", "LA"));
    // Option 7 deletes Bob Lee, so the next option 5 and option 6 no longer
    // offer his status, city or state; option 6 adds Cy Lark, whom the last
    // option 3 offers.
    RecordingLines lines({"3", "Lee", "5",    "friend", "7",    "Lee", "Bob", "5",
                          "f", "6",   "Cy",   "Lark",   "s",    "c",   "t",   "z",
                          "1", "2",   "2000", "p",      "work", "3",   "Lark"});
    std::istringstream unused;
    std::ostringstream out;
    AddressBook book(unused, out, dir.file("data.txt"),
                     {.lines = &lines, .visibleControls = false});
    book.run();

    // The menu and the other questions never offer anything.
    for (const auto& asked : lines.questions) {
        const std::string& p = asked.prompt;
        if (p != "Enter lastname: " && p != "Enter last name: " && p != "Enter status: " &&
            p != "Enter first name: " && p != "Enter city: " && p != "Enter state: ") {
            EXPECT_FALSE(asked.all) << p << " offered completions";
        }
    }
    const auto& q = lines.questions;
    ASSERT_GE(q.size(), 24U);
    EXPECT_EQ(q[1].all, (Names{"Lee", "Moss"}));  // option 3
    EXPECT_EQ(q[1].fromL, (Names{"Lee"}));
    EXPECT_EQ(q[3].all, (Names{"best friend", "family", "friend"}));  // option 5
    EXPECT_EQ(q[5].all, (Names{"Lee", "Moss"}));                      // option 7, last name
    EXPECT_EQ(q[6].prompt, "Enter first name: ");
    EXPECT_EQ(q[6].all, (Names{"Ann", "Bob"}));  // under Lee only
    EXPECT_EQ(q[6].fromL, Names{});
    EXPECT_EQ(q[8].all, (Names{"family", "friend"}));  // Bob's status is gone
    // Option 6 completes its city, state and status from the book as it is
    // now, and nothing else: not its names, street, zip, date or phone.
    EXPECT_EQ(q[13].prompt, "Enter city: ");
    EXPECT_EQ(q[13].all, (Names{"Leeds", "Oakdale"}));
    EXPECT_EQ(q[13].fromL, (Names{"Leeds"}));
    EXPECT_EQ(q[14].prompt, "Enter state: ");
    EXPECT_EQ(q[14].all, (Names{"CA", "LA"}));
    EXPECT_EQ(q[14].fromL, (Names{"LA"}));
    EXPECT_EQ(q[20].prompt, "Enter status: ");
    EXPECT_EQ(q[20].all, (Names{"family", "friend"}));
    for (std::size_t i = 10; i <= 19; ++i) {
        if (i != 13 && i != 14) {
            EXPECT_FALSE(q[i].all) << q[i].prompt;
        }
    }
    EXPECT_EQ(q[22].all, (Names{"Lark", "Lee", "Moss"}));
    EXPECT_EQ(q[22].fromL, (Names{"Lark", "Lee"}));
}

TEST(AddressBookAtATerminal, ListingsShowControlsOnlyWhenAsked) {
    const std::string stored = record("Eve", "Evil", "bad\x7f\x1b]0;t\x07");
    for (const bool visible : {false, true}) {
        TempDir dir;
        writeFile(dir.file("data.txt"), stored);
        RecordingLines lines({"1", "5", "bad\x7f\x1b]0;t\x07", "8"});
        std::istringstream unused;
        std::ostringstream out;
        AddressBook book(unused, out, dir.file("data.txt"),
                         {.lines = &lines, .visibleControls = visible});
        book.run();
        const std::string line =
            visible ? "phone, bad^?^[]0;t^G\n" : "phone, bad\x7f\x1b]0;t\x07\n";
        const std::string text = out.str();
        const std::size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << testing::PrintToString(text);
        EXPECT_NE(text.find(line, first + 1), std::string::npos) << "options 1 and 5";
        // Listings change nothing: the file is not written, and keeps its bytes.
        EXPECT_EQ(readFile(dir.file("data.txt")), stored);
    }
}

// Ctrl-C at "Option: " first only warns, and the prompt comes again without
// the menu; a second, with no answer between, ends the session unsaved.
TEST(AddressBookAtATerminal, OnlyASecondCtrlCInARowAtTheOptionPromptEndsTheSession) {
    using dialogue::kMenu;
    const std::string ann = record("Ann", "Lee", "friend");
    const std::string bob = record("Bob", "Moe", "family");
    std::vector<std::string> addBob = {"6"};
    for (const std::string& answer :
         dialogue::answerList(fixtures::plainPerson("Bob", "Moe", "family"))) {
        addBob.push_back(answer);
    }
    struct Case {
        const char* name;
        std::vector<std::string> then;  // after Bob is added
        std::string out;                // after the first two menus
        int warnings;                   // on standard error
        bool ended;                     // unsaved, else saved by the 8
    };
    const std::vector<Case> cases = {
        {"twice", {kCtrlC, kCtrlC}, "", 1, true},
        {"once, then 8", {kCtrlC, "8"}, dialogue::kSaved, 1, false},
        // A refused answer is an answer: the next Ctrl-C is a first again.
        {"with a refused answer between",
         {kCtrlC, "x", kCtrlC, kCtrlC},
         dialogue::kNotNumber,
         2,
         true},
        // One that drops option 3's question is not at "Option: ".
        {"after one at option 3", {"3", kCtrlC, kCtrlC, "8"}, kMenu + dialogue::kSaved, 1, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TempDir dir;
        writeFile(dir.file("data.txt"), testing_support::platformText(ann));
        std::vector<std::string> answers = addBob;
        answers.insert(answers.end(), each.then.begin(), each.then.end());
        RecordingLines lines(answers);
        std::istringstream unused;
        std::ostringstream out;
        AddressBook book(unused, out, dir.file("data.txt"), {.lines = &lines});
        const CapturedErrors errors;
        EXPECT_EQ(book.run(), each.ended ? kInterruptedExitStatus : EXIT_SUCCESS);
        EXPECT_EQ(out.str(), dialogue::kLoaded + kMenu + kMenu + each.out);
        std::string err;
        for (int i = 0; i < each.warnings; ++i) {
            err += dialogue::kCtrlCAgain;
        }
        EXPECT_EQ(errors.text(), each.ended ? err + book.interruptedLine() + "\n" : err);
        EXPECT_EQ(readFile(dir.file("data.txt")),
                  testing_support::platformText(each.ended ? ann : ann + bob));
    }
}

}  // namespace
