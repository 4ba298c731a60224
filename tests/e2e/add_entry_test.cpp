// Option 6, "Add New Entry": its eleven questions, the checks on each
// answer, and what reaches the book.
#include <limits>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

const Entry kAnn{"Ann", "Lee", "Elm Road", "Oakdale",  "CA",    "987",
                 7,     4,     1990,       "555-0101", "friend"};

TEST(AddEntry, AsksElevenQuestionsInOrderAndStoresEveryAnswer) {
    const RunResult run = runOnce(std::nullopt, add(kAnn) + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out,
              session(menu() + kAddPrompts + menu() + block(kAnn) + menu() + block(kAnn) + menu()));
    EXPECT_EQ(run.data, "Ann Lee\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n");
}

TEST(AddEntry, AnErrorAsksOnlyThatQuestionAgainAndKeepsTheEarlierAnswers) {
    const Conversation talk = converse({
        {menu(), "6"},
        {kFirstNamePrompt, ""},
        {kEnterValue + kFirstNamePrompt, "Ann"},
        {kLastNamePrompt, ""},
        {kEnterValue + kLastNamePrompt, "Lee"},
        {"Enter street: ", "  "},  // blanks only are an answer
        {"Enter city: ", ""},
        {kEnterValue + "Enter city: ", "Oakdale"},
        {"Enter state: ", "CA"},
        {"Enter zip: ", "987"},
        {"Enter month number of birth: ", "seven"},
        {kNotNumber + "Enter month number of birth: ", ""},
        {kEnterValue + "Enter month number of birth: ", "  7 July"},  // reads as 7
        {"Enter day of month of birth: ", "+4th"},
        {"Enter year of birth: ", "1990 AD"},
        {"Enter phone number: ", "555-0101"},
        {"Enter status: ", ""},
        {kEnterValue + "Enter status: ", "friend"},
        {menu(), "1"},
    });
    Entry expected = kAnn;
    expected.street = "  ";

    const RunResult run = runOnce(std::nullopt, talk.typed + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(talk.printed + block(expected) + menu()));
    EXPECT_EQ(run.data, record(expected));
}

TEST(AddEntry, BirthDatePartsTakeAnySigned32BitNumberUnchecked) {
    Entry odd = kAnn;
    odd.month = 13;
    odd.day = 0;
    odd.year = std::numeric_limits<int>::min();
    Entry odder = person("Bo", "Moe");
    odder.month = -1;
    odder.day = std::numeric_limits<int>::max();
    odder.year = 0;

    const RunResult run =
        runOnce(std::nullopt, add(odd) + add(odder) + lines({"4", "13", "4", "-1", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + kAddPrompts + menu() + kMonthPrompt +
                               block(odd) + menu() + kMonthPrompt + block(odder) + menu()));
    EXPECT_EQ(run.data, record(odd) + record(odder));
    EXPECT_NE(run.data->find("\n13 0 -2147483648\n"), std::string::npos);
}

TEST(AddEntry, NamesMustBeOneWord) {
    // White space of the classic locale, anywhere in the name, is refused
    // at both name questions; an empty answer keeps its own error.
    const std::vector<std::string> refused = {"Ann Lee", " Ann",  "Ann ", "Ann\tB", "A\vB",
                                              "A\fB",    "Ann\r", "\r",   "   ",    ""};
    std::string typed = "6\n";
    std::string dialogue = menu() + kFirstNamePrompt;
    for (const std::string& name : refused) {
        typed += name + "\n";
        dialogue += (name.empty() ? kEnterValue : kOneWord) + kFirstNamePrompt;
    }
    typed += "Ann\n";
    dialogue += kLastNamePrompt;
    for (const std::string& name : refused) {
        typed += name + "\n";
        dialogue += (name.empty() ? kEnterValue : kOneWord) + kLastNamePrompt;
    }
    typed += "Lee\n" + answers(kAnn).substr(std::string("Ann\nLee\n").size()) + "1\n8\n";
    dialogue += addPrompts().substr(kFirstNamePrompt.size() + kLastNamePrompt.size());

    const RunResult run = runOnce(std::nullopt, typed);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(dialogue + menu() + block(kAnn) + menu()));
    EXPECT_EQ(run.data, record(kAnn));
}

TEST(AddEntry, OnlyTheNamesMustBeOneWord) {
    Entry spaced{"Ann", "Lee", " Elm\tRoad ", "Oak dale\r", "C\vA",       "9 8\f7",
                 7,     4,     1990,          " 555 0101 ", "best friend"};
    const RunResult run = runOnce(std::nullopt, add(spaced) + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + block(spaced) + menu()));
    EXPECT_EQ(run.data, record(spaced));
}

TEST(AddEntry, ANameAlreadyStoredIsRefusedAndTheStoredEntryKept) {
    const std::string data = record(kAnn);
    Entry again = person("Ann", "Lee", 3, "rival");  // same names, every other field new
    Entry otherCase = person("Ann", "lee");          // names compare exactly
    const Entry bob = person("Bob", "Moe");
    Entry bobAgain = person("Bob", "Moe", 5, "later");

    // Piped, all eleven answers are read before the refusal, so the next
    // line is an option again.
    const RunResult run =
        runOnce(data, add(again) + add(otherCase) + add(bob) + add(bobAgain) + lines({"1", "8"}));
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, alreadyInTheBook(again) + alreadyInTheBook(bobAgain));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    EXPECT_EQ(run.out,
              session(menu() + kAddPrompts + menu() + kAddPrompts + menu() + kAddPrompts + menu() +
                      kAddPrompts + menu() + blocks({kAnn, bob, otherCase}) + menu()));
    // "Lee Ann" is the root; "lee Ann" (lower case sorts after) is its right
    // child and "Moe Bob" that one's left child.
    EXPECT_EQ(run.data, records({kAnn, otherCase, bob}));

    // A refused add changes nothing: alone, it leaves data.txt as it was.
    const RunResult refused = runOnce(data, add(again) + lines({"1", "8"}));
    EXPECT_EQ(refused.exitCode(), 0) << refused.howItEnded();
    EXPECT_EQ(refused.err, alreadyInTheBook(again));
    EXPECT_EQ(refused.out, session(menu() + kAddPrompts + menu() + block(kAnn) + menu()));
    EXPECT_TRUE(refused.dataLeftAlone);
    EXPECT_EQ(refused.data, data);
    EXPECT_EQ(refused.files, std::vector<std::string>{"data.txt"});
}

TEST(AddEntry, TwiceInOneRunEachEntryKeepsItsOwnAnswers) {
    const Entry first{"Cy", "Moe", "3 Oak Lane", "Fairview", "OR",  "97000",
                      3,    14,    1977,         "555-3333", "work"};
    const Entry second{"Al", "Baker", "9 Pine Way", "Lakeside", "WA",    "98000",
                       11,   30,      2001,         "555-9999", "family"};
    const RunResult run = runOnce(std::nullopt, add(first) + add(second) + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out,
              session(menu() + kAddPrompts + menu() + kAddPrompts + menu() +
                      blocks({second, first}) + menu() + blocks({first, second}) + menu()));
    EXPECT_EQ(run.data, records({first, second}));
}

}  // namespace
}  // namespace e2e
