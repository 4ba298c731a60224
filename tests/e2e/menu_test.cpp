// The menu loop: the start and end lines, the option prompt's reading of
// numbers, and what it does with numbers that are not options.
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

TEST(Menu, EightAtTheFirstMenuLeavesTheBookAsLoaded) {
    const std::string data = records({person("Mo", "M"), person("Di", "D"), person("Ro", "R")});
    const RunResult run = runOnce(data, "8\n");
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menu()));
    EXPECT_EQ(run.data, data);
}

TEST(Menu, WithoutADataFileTheBookStartsEmptyAndIsSavedEmpty) {
    // Only a changed book makes the file; until then there is none.
    const RunResult viewed = runOnce(std::nullopt, lines({"1", "8"}));
    EXPECT_TRUE(untouchedRun(viewed));
    EXPECT_EQ(viewed.out, session(menu() + menu()));
    EXPECT_FALSE(viewed.dataMode.has_value());

    const RunResult changed = runOnce(std::nullopt, lines({"1"}) + addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(changed));
    EXPECT_EQ(changed.out, session(menu() + kAddedAndDeleted + menu()));
    EXPECT_EQ(changed.data, "");
}

// A number outside 1 to 8 shows the whole menu again, and nothing else.
TEST(Menu, NumbersOutsideOneToEightAreIgnored) {
    const std::string data = record(person("Ann", "Lee"));
    const RunResult run =
        runOnce(data, lines({"0", "9", "-1", "100", "2147483647", "-2147483648", "-0", "8"}));
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menus(8)));
    EXPECT_EQ(run.data, data);
}

TEST(Menu, UnusableAnswersAreRefusedWithOnlyThePromptRepeated) {
    struct Refused {
        std::string answer;
        std::string error;
    };
    const std::vector<Refused> refused = {
        {"", kEnterValue},
        {"abc", kNotNumber},
        {" ", kNotNumber},  // blanks only: text, but no number
        {"+", kNotNumber},  // a sign with no digit after it
        {"-", kNotNumber},
        {"- 6", kNotNumber},  // the digit must follow the sign directly
        {"+-6", kNotNumber},
        {"x6", kNotNumber},  // the number must come first
        {".6", kNotNumber},
        {"2147483648", kNotNumber},   // one past the largest int32
        {"-2147483649", kNotNumber},  // one below the smallest
        {"99999999999999999999999", kNotNumber},
    };
    std::string typed;
    std::string dialogue = menu();
    for (const Refused& each : refused) {
        typed += each.answer + "\n";
        dialogue += each.error + kOption;
    }
    typed += "8\n";
    const RunResult run = runOnce(std::nullopt, typed);
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(dialogue));
    EXPECT_FALSE(run.dataMode.has_value());
}

TEST(Menu, TheOptionIsTheIntegerAtTheStartOfTheLine) {
    // Each of these answers selects option 6; each adds its own entry, so
    // the listing at the end shows that every one of them was taken.
    const std::vector<std::string> sixes = {" 6",   "6 abc", "\t6", "+6",
                                            "0006", "6\r",   "6.9", "6x7"};
    std::string typed;
    std::string dialogue;
    std::vector<Entry> added;
    for (std::size_t i = 0; i < sixes.size(); ++i) {
        const std::string number = std::to_string(i);
        const Entry entry = person("P" + number, "L" + number);
        typed += sixes[i] + "\n" + answers(entry);
        dialogue += menu() + kAddPrompts;
        added.push_back(entry);
    }
    typed += lines({"1", "8"});
    dialogue += menu() + blocks(added) + menu();

    const RunResult run = runOnce(std::nullopt, typed);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(dialogue));
    // Added in name order, so the tree is a chain and pre-order is that order.
    EXPECT_EQ(run.data, records(added));
}

}  // namespace
}  // namespace e2e
