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

TEST(AddEntry, AsksElevenQuestionsInOrderAndStoresEveryAnswer) {
    const RunResult run = runOnce(std::nullopt, add(kAnnOfTheReadme) + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + block(kAnnOfTheReadme) + menu() +
                               block(kAnnOfTheReadme) + menu()));
    EXPECT_EQ(run.data, "Ann Lee\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n");
}

// An error asks only that question again and keeps the earlier answers.
TEST(AddEntry, AnErrorAsksOnlyThatQuestionAgain) {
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
    Entry expected = kAnnOfTheReadme;
    expected.street = "  ";

    const RunResult run = runOnce(std::nullopt, talk.typed + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(talk.printed + block(expected) + menu()));
    EXPECT_EQ(run.data, record(expected));
}

TEST(AddEntry, BirthDatePartsTakeAnySigned32BitNumberUnchecked) {
    Entry odd = kAnnOfTheReadme;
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
    // White space of the classic locale inside the name is refused at both
    // name questions; a name of nothing but white space and byte-order
    // marks is an empty answer, with its own error.
    const struct {
        std::string typed;
        const std::string& error;
    } refused[] = {
        {"Ann Lee", kOneWord}, {" Ann\tB ", kOneWord},        {"A\vB", kOneWord},
        {"A\fB", kOneWord},    {"\rAnn B", kOneWord},         {"\r", kEnterValue},
        {"   ", kEnterValue},  {"\xEF\xBB\xBF", kEnterValue}, {"", kEnterValue},
    };
    std::string typed = "6\n";
    std::string dialogue = menu() + kFirstNamePrompt;
    for (const auto& name : refused) {
        typed += name.typed + "\n";
        dialogue += name.error + kFirstNamePrompt;
    }
    typed += "Ann\n";
    dialogue += kLastNamePrompt;
    for (const auto& name : refused) {
        typed += name.typed + "\n";
        dialogue += name.error + kLastNamePrompt;
    }
    typed += "Lee\n" + answers(kAnnOfTheReadme).substr(std::string("Ann\nLee\n").size()) + "1\n8\n";
    dialogue += addPrompts().substr(kFirstNamePrompt.size() + kLastNamePrompt.size());

    const RunResult run = runOnce(std::nullopt, typed);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(dialogue + menu() + block(kAnnOfTheReadme) + menu()));
    EXPECT_EQ(run.data, record(kAnnOfTheReadme));
}

// Names lose the white space around them and the byte-order marks in front.
TEST(AddEntry, NamesAreTrimmed) {
    // Even in the first entry, which the save writes first: a mark left in
    // front of its first name would be taken for the file's own by the next
    // load. Options 3 and 7 take their names as typed.
    const std::string mark = "\xEF\xBB\xBF";
    const Entry grace = person("Grace", "Hopper");
    const struct {
        const char* what;
        std::string first;
        std::string last;
    } cases[] = {
        {"a blank after the first name", "Grace ", "Hopper"},
        {"white space around both", "\t Grace\v", "\fHopper  "},
        {"a mark in front of the first name", mark + "Grace", "Hopper"},
        {"marks and blanks in front of both", " " + mark + " Grace", mark + mark + "Hopper"},
    };
    const std::string otherAnswers = answers(grace).substr((grace.first + grace.last).size() + 2);
    const std::string otherPrompts =
        addPrompts().substr(kFirstNamePrompt.size() + kLastNamePrompt.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Conversation names = converse({
            {menu(), "6"},
            {kFirstNamePrompt, "   "},
            {kEnterValue + kFirstNamePrompt, c.first},
            {kLastNamePrompt, mark + " "},
            {kEnterValue + kLastNamePrompt, c.last},
        });
        Sandbox sandbox;
        const RunResult added =
            sandbox.run(names.typed + otherAnswers +
                        lines({"3", "Hopper ", "7", "Hopper", "Grace ", "3", "Hopper", "8"}));
        EXPECT_EQ(added.exitCode(), 0) << added.howItEnded();
        EXPECT_EQ(added.err, "Error: No entry for Grace  Hopper; nothing was deleted\n");
        EXPECT_EQ(added.out, session(names.printed + otherPrompts + menu() + kLastnamePrompt +
                                     menu() + kLastNamePrompt + kFirstNamePrompt + menu() +
                                     kLastnamePrompt + block(grace) + menu()));
        EXPECT_EQ(added.data, record(grace));

        const RunResult reloaded = sandbox.run(lines({"1", "8"}));
        EXPECT_TRUE(cleanRun(reloaded));
        EXPECT_EQ(reloaded.out, session(menu() + block(grace) + menu()));
        EXPECT_EQ(reloaded.data, record(grace));
    }
}

TEST(AddEntry, OnlyTheNamesMustBeOneWord) {
    Entry spaced{"Ann", "Lee", " Elm\tRoad ", "Oak\r dale", "C\vA",       "9 8\f7",
                 7,     4,     1990,          " 555 0101 ", "best friend"};
    const RunResult run = runOnce(std::nullopt, add(spaced) + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + block(spaced) + menu()));
    EXPECT_EQ(run.data, record(spaced));
}

TEST(AddEntry, ANameAlreadyStoredIsRefusedAndTheStoredEntryKept) {
    const std::string data = record(kAnnOfTheReadme);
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
                      kAddPrompts + menu() + blocks({kAnnOfTheReadme, bob, otherCase}) + menu()));
    // "Lee Ann" is the root; "lee Ann" (lower case sorts after) is its right
    // child and "Moe Bob" that one's left child.
    EXPECT_EQ(run.data, records({kAnnOfTheReadme, otherCase, bob}));

    // A refused add changes nothing: alone, it leaves data.txt as it was.
    const RunResult refused = runOnce(data, add(again) + lines({"1", "8"}));
    EXPECT_EQ(refused.exitCode(), 0) << refused.howItEnded();
    EXPECT_EQ(refused.err, alreadyInTheBook(again));
    EXPECT_EQ(refused.out,
              session(menu() + kAddPrompts + menu() + block(kAnnOfTheReadme) + menu()));
    EXPECT_TRUE(refused.dataLeftAlone);
    EXPECT_EQ(refused.data, data);
    EXPECT_EQ(refused.files, std::vector<std::string>{"data.txt"});
}

TEST(AddEntry, AnAnswersFileWithCrLfLineEndsAddsItsPeople) {
    // Written on Windows or by Notepad: the CRs before each line feed are
    // the line end's, in the names and in every other answer.
    const Entry bob = person("Bob", "Moe", 3, "pal");
    const Entry cy = person("Cy", "Abe", 12, "work");
    const std::string typed = add(kAnnOfTheReadme) + add(bob) + add(cy) + lines({"1", "8"});
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"CR LF", testing_support::withCrLf(typed)},
        {"CR CR LF", testing_support::withCrLf(testing_support::withCrLf(typed))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = runOnce(std::nullopt, c.input);
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out,
                  session(menu() + kAddPrompts + menu() + kAddPrompts + menu() + kAddPrompts +
                          menu() + blocks({cy, kAnnOfTheReadme, bob}) + menu()));
        EXPECT_EQ(run.data, records({kAnnOfTheReadme, cy, bob}));
    }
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
