// Option 7, "Delete an Entry": its two questions and what a deletion does
// to the book and to the shape of its tree.
#include <ostream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

Entry entryFor(char letter) {
    const std::string tag(1, letter);
    return person("N" + tag, tag);
}

std::vector<Entry> entriesFor(const std::string& letters) {
    std::vector<Entry> entries;
    for (const char letter : letters) {
        entries.push_back(entryFor(letter));
    }
    return entries;
}

// The typed answers that delete `letter`'s entry: last name, then first.
std::string deletion(char letter) { return dialogue::deletion(entryFor(letter)); }

TEST(Delete, AsksForTheLastNameFirstThenTheFirstNameAndPrintsNothing) {
    // B at the root, A and C below it; deleting B moves C up.
    const RunResult run =
        runOnce(records(entriesFor("BAC")), deletion('B') + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out,
              session(menu() + kLastNamePrompt + kFirstNamePrompt + menu() +
                      blocks(entriesFor("AC")) + menu() + blocks(entriesFor("CA")) + menu()));
    EXPECT_EQ(run.data, records(entriesFor("CA")));
}

struct Removal {
    std::string name;
    std::string deleted;       // letters deleted, in this order
    std::string breadthFirst;  // option 2 afterwards
    std::string saved;         // pre-order afterwards
};

// Shown by name in test listings and failure messages.
void PrintTo(const Removal& value, std::ostream* out) { *out << value.name; }

class DeleteFromFullTree : public testing::TestWithParam<Removal> {};

// The book D / B F / A C E G, deleted from at each kind of place.
TEST_P(DeleteFromFullTree, ListingsAndSavedFileShowTheNewShape) {
    const Removal& removal = GetParam();
    std::string typed;
    std::string dialogue;
    std::string remaining = "ABCDEFG";
    for (const char letter : removal.deleted) {
        typed += deletion(letter);
        dialogue += menu() + kLastNamePrompt + kFirstNamePrompt;
        remaining.erase(remaining.find(letter), 1);
    }
    const RunResult run = runOnce(records(entriesFor("DBFACEG")), typed + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(dialogue + menu() + blocks(entriesFor(remaining)) + menu() +
                               blocks(entriesFor(removal.breadthFirst)) + menu()));
    EXPECT_EQ(run.data, records(entriesFor(removal.saved)));
}

INSTANTIATE_TEST_SUITE_P(
    Delete, DeleteFromFullTree,
    testing::Values(Removal{"leaf", "A", "DBFCEG", "DBCFEG"},
                    Removal{"inner_node_with_two_children", "B", "DCFAEG", "DCAFEG"},
                    Removal{"root_with_two_children", "D", "EBFACG", "EBACFG"},
                    Removal{"right_inner_node", "F", "DBGACE", "DBACGE"},
                    Removal{"node_with_only_a_left_child", "GF", "DBEAC", "DBACE"},
                    Removal{"node_with_only_a_right_child", "AB", "DCFEG", "DCFEG"},
                    Removal{"root_twice", "DE", "FBGAC", "FBACG"},
                    Removal{"everything", "DBFACEG", "", ""}),
    [](const testing::TestParamInfo<Removal>& info) { return info.param.name; });

TEST(Delete, NamesMustMatchExactlyAndInTheirOwnPlaces) {
    // Ann Lee (first Ann, last Lee) and Lee Ann (first Lee, last Ann): the
    // same two words, so a mix-up of the two answers deletes the wrong one.
    const Entry annLee = person("Ann", "Lee");
    const Entry leeAnn = person("Lee", "Ann");
    const std::string data = records({annLee, leeAnn});

    const std::vector<std::pair<std::string, std::string>> misses = {
        {"lee", "Ann"}, {"Lee", "ann"}, {"Lee ", "Ann"},    {"Lee", "Ann "}, {" Lee", "Ann"},
        {"Le", "Ann"},  {"Lee", "An"},  {"Lee Ann", "Ann"}, {"Nobody", "X"},
    };
    std::string typed;
    std::string dialogue;
    std::string said;  // each miss is told, names first name first
    for (const auto& [last, first] : misses) {
        typed += lines({"7", last, first});
        dialogue += menu() + kLastNamePrompt + kFirstNamePrompt;
        said += noEntryFor(first, last);
    }
    const std::string onlyMisses = typed;
    const std::string missesSaid = said;
    // Then the real one, with an empty answer at each question on the way,
    // and once more, when it is gone.
    typed += lines({"1", "7", "", "Lee", "", "Ann", "1", "7", "Lee", "Ann", "1", "8"});
    dialogue += menu() + blocks({leeAnn, annLee}) + menu() + kLastNamePrompt + kEnterValue +
                kLastNamePrompt + kFirstNamePrompt + kEnterValue + kFirstNamePrompt + menu() +
                block(leeAnn) + menu() + kLastNamePrompt + kFirstNamePrompt + menu() +
                block(leeAnn) + menu();
    said += noEntryFor("Ann", "Lee");

    const RunResult run = runOnce(data, typed);
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, said);
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    EXPECT_EQ(run.out, session(dialogue));
    EXPECT_EQ(run.data, record(leeAnn));

    // The misses alone change nothing, and data.txt is left as it was.
    const RunResult missed = runOnce(data, onlyMisses + "8\n");
    EXPECT_EQ(missed.exitCode(), 0) << missed.howItEnded();
    EXPECT_EQ(missed.err, missesSaid);
    EXPECT_TRUE(missed.dataLeftAlone);
    EXPECT_EQ(missed.data, data);
}

TEST(Delete, TheOnlyEntryEmptiesTheBookAndTheNextAdditionIsTheRoot) {
    const Entry ann = person("Ann", "Lee");
    const Entry bob = person("Bob", "Moe");
    const Entry cy = person("Cy", "Abe");
    const RunResult run = runOnce(
        record(ann), lines({"7", "Lee", "Ann", "1", "2"}) + add(bob) + add(cy) + lines({"2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out,
              session(menu() + kLastNamePrompt + kFirstNamePrompt + menu() + menu() + menu() +
                      kAddPrompts + menu() + kAddPrompts + menu() + blocks({bob, cy}) + menu()));
    EXPECT_EQ(run.data, records({bob, cy}));
}

TEST(Delete, FromAnEmptyBookDoesNothing) {
    const RunResult run = runOnce(std::nullopt, lines({"7", "Lee", "Ann", "1", "8"}));
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, noEntryFor("Ann", "Lee"));
    EXPECT_EQ(run.out, session(menu() + kLastNamePrompt + kFirstNamePrompt + menu() + menu()));
    EXPECT_TRUE(run.dataLeftAlone);
    EXPECT_EQ(run.files, std::vector<std::string>{}) << "a book never changed made a data.txt";
}

}  // namespace
}  // namespace e2e
