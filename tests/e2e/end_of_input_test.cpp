// The end of standard input: wherever it comes, the question pending is
// dropped, along with any entry half typed, and the book is saved as by
// option 8.
#include <ostream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

// Input that stops at some question, and what the program prints from
// the menu that asks for it up to the question left open.
struct Ending {
    std::string name;
    std::string typed;
    std::string printed;
};

// Shown by name in test listings and failure messages.
void PrintTo(const Ending& value, std::ostream* out) { *out << value.name; }

std::vector<Ending> endings() {
    std::vector<Ending> cases = {
        {"at_the_option_prompt", "", menu()},
        {"at_the_option_prompt_after_an_error", "x\n", menu() + kNotNumber + kOption},
        {"at_the_option_prompt_after_an_empty_line", "\n", menu() + kEnterValue + kOption},
        {"at_option_3", "3\n", menu() + kLastnamePrompt},
        {"at_option_3_after_an_empty_line", "3\n\n",
         menu() + kLastnamePrompt + kEnterValue + kLastnamePrompt},
        {"at_option_4", "4\n", menu() + kMonthPrompt},
        {"at_option_4_after_an_error", "4\nabc\n",
         menu() + kMonthPrompt + kNotNumber + kMonthPrompt},
        {"at_option_5", "5\n", menu() + kStatusPrompt},
        {"at_option_7_last_name", "7\n", menu() + kLastNamePrompt},
        // The last name of a stored entry is given, but no deletion follows.
        {"at_option_7_first_name", "7\nLee\n", menu() + kLastNamePrompt + kFirstNamePrompt},
        {"at_option_6_first_name_after_a_refused_name", "6\nCarl Abe\n",
         menu() + kFirstNamePrompt + kOneWord + kFirstNamePrompt},
        {"at_option_6_month_after_an_error", "6\nCarl\nAbe\ns\nc\nst\nz\nJan\n",
         menu() + addPrompts(7) + kNotNumber + kAddPromptList[6]},
    };
    // After each number of answers to option 6 that leaves it unfinished.
    const std::string carl = answers(kCarl);
    std::size_t answered = 0;
    for (std::size_t at = 0; answered < kAddPromptList.size(); ++answered) {
        cases.push_back({"at_option_6_question_" + std::to_string(answered + 1),
                         "6\n" + carl.substr(0, at), menu() + addPrompts(answered + 1)});
        at = carl.find('\n', at) + 1;
    }
    return cases;
}

class EndOfInput : public testing::TestWithParam<Ending> {};

TEST_P(EndOfInput, SavesTheBookWithoutThePendingQuestion) {
    // Ann is loaded and Bob added before the input ends; Carl is never
    // complete, and option 7 never gets to delete Ann.
    const Ending& ending = GetParam();
    const RunResult run = runOnce(record(kAnn), add(kBob) + ending.typed);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + ending.printed));
    EXPECT_EQ(run.data, records({kAnn, kBob}));
}

INSTANTIATE_TEST_SUITE_P(Input, EndOfInput, testing::ValuesIn(endings()),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param.name;
                         });

TEST(EndOfInputAtTheOptionPrompt, PrintsAndSavesExactlyWhatAnsweringEightDoes) {
    // The data file is not in pre-order, so a save shows in the file.
    const std::vector<Entry> loaded = {person("Nd", "D"), person("Nb", "B"), person("Nf", "F"),
                                       person("Na", "A"), person("Nc", "C")};
    const std::vector<std::string> before = {
        "",
        lines({"1", "2"}),
        add(kBob) + lines({"7", "D", "Nd"}),
        lines({"3", "B", "4", "1", "5", "friend", "9"}),
        addAndDelete(),
    };
    for (const std::string& typed : before) {
        SCOPED_TRACE(escaped(typed));
        const RunResult ended = runOnce(records(loaded), typed);
        const RunResult eight = runOnce(records(loaded), typed + "8\n");
        EXPECT_TRUE(cleanRun(ended));
        EXPECT_TRUE(cleanRun(eight));
        EXPECT_EQ(ended.out, eight.out);
        EXPECT_EQ(ended.data, eight.data);
        EXPECT_TRUE(ended.out.ends_with(menu() + kSaved));
    }
}

TEST(EndOfInputAtTheOptionPrompt, SavesAChangedBookInPreOrderAndLeavesAnUnchangedOne) {
    const std::vector<Entry> levels = {person("Nd", "D"), person("Nb", "B"), person("Nf", "F"),
                                       person("Na", "A"), person("Nc", "C")};
    const RunResult changed = runOnce(records(levels), addAndDelete());
    EXPECT_TRUE(cleanRun(changed));
    EXPECT_EQ(changed.out, session(kAddedAndDeleted + menu()));
    EXPECT_EQ(changed.data, records({levels[0], levels[1], levels[3], levels[4], levels[2]}));

    // Empty input: the book as loaded, the file as it was.
    const RunResult empty = runOnce(records(levels), "");
    EXPECT_TRUE(untouchedRun(empty));
    EXPECT_EQ(empty.out, session(menu()));
    EXPECT_EQ(empty.data, records(levels));
}

TEST(LastLineWithoutLineFeed, IsStillAnAnswer) {
    struct Case {
        std::string typed;
        std::string printed;
        std::vector<Entry> saved;
    };
    std::string bobTyped = add(kBob);
    bobTyped.pop_back();
    const std::vector<Case> cases = {
        {"8", menu(), {kAnn}},
        {"1\n3\nLee",
         menu() + block(kAnn) + menu() + kLastnamePrompt + block(kAnn) + menu(),
         {kAnn}},
        {"4\n1", menu() + kMonthPrompt + block(kAnn) + menu(), {kAnn}},
        {"7\nLee\nAnn", menu() + kLastNamePrompt + kFirstNamePrompt + menu(), {}},
        {bobTyped, menu() + kAddPrompts + menu(), {kAnn, kBob}},
        {"abc", menu() + kNotNumber + kOption, {kAnn}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(escaped(each.typed));
        const RunResult run = runOnce(record(kAnn), each.typed);
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out, session(each.printed));
        EXPECT_EQ(run.data, records(each.saved));
    }
}

}  // namespace
}  // namespace e2e
