// Options 1 to 5: the two whole-book listings, which show the shape of the
// tree, and the three filtered ones.
#include <ostream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {
namespace {

// A book given as the order in which its entries are added, one letter per
// entry, and what the program must show for it.
struct Shape {
    std::string name;
    std::string added;         // insertion order
    std::string depthFirst;    // option 1: name order
    std::string breadthFirst;  // option 2: level by level
    std::string saved;         // data.txt: pre-order
    bool sharedPrefix;         // every name key starts with the same 26 bytes
};

// Shown by name in test listings and failure messages.
void PrintTo(const Shape& value, std::ostream* out) { *out << value.name; }

Entry entryFor(char letter, bool sharedPrefix) {
    const std::string tag(1, letter);
    return sharedPrefix ? person("N" + tag, "Averylongsharedlastname") : person("N" + tag, tag);
}

std::vector<Entry> entriesFor(const std::string& letters, bool sharedPrefix) {
    std::vector<Entry> entries;
    for (const char letter : letters) {
        entries.push_back(entryFor(letter, sharedPrefix));
    }
    return entries;
}

const std::vector<Shape> kShapes = {
    {"balanced_three", "BAC", "ABC", "BAC", "BAC", false},
    {"right_chain", "ABC", "ABC", "ABC", "ABC", false},
    {"left_chain", "CBA", "ABC", "CBA", "CBA", false},
    {"zigzag", "ACB", "ABC", "ACB", "ACB", false},
    {"full_seven", "DBFACEG", "ABCDEFG", "DBFACEG", "DBACFEG", false},
    {"uneven", "MDRBF", "BDFMR", "MDRBF", "MDBFR", false},
    {"uneven_shared_prefix", "MDRBF", "BDFMR", "MDRBF", "MDBFR", true},
    {"full_seven_shared_prefix", "DBFACEG", "ABCDEFG", "DBFACEG", "DBACFEG", true},
    {"full_seven_reversed_levels", "DFBGECA", "ABCDEFG", "DBFACEG", "DBACFEG", false},
};

class TreeShape : public testing::TestWithParam<Shape> {
protected:
    void expectListingsAndSave(const RunResult& run, const std::string& dialogueBefore) {
        const Shape& shape = GetParam();
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out,
                  session(dialogueBefore + menu() +
                          blocks(entriesFor(shape.depthFirst, shape.sharedPrefix)) + menu() +
                          blocks(entriesFor(shape.breadthFirst, shape.sharedPrefix)) + menu()));
        EXPECT_EQ(run.data, records(entriesFor(shape.saved, shape.sharedPrefix)));
    }
};

TEST_P(TreeShape, LoadedFromTheDataFile) {
    const Shape& shape = GetParam();
    const RunResult run =
        runOnce(records(entriesFor(shape.added, shape.sharedPrefix)), lines({"1", "2", "8"}));
    expectListingsAndSave(run, "");
}

TEST_P(TreeShape, TypedAtOptionSix) {
    const Shape& shape = GetParam();
    std::string typed;
    std::string dialogue;
    for (const Entry& entry : entriesFor(shape.added, shape.sharedPrefix)) {
        typed += add(entry);
        dialogue += menu() + kAddPrompts;
    }
    const RunResult run = runOnce(std::nullopt, typed + lines({"1", "2", "8"}));
    expectListingsAndSave(run, dialogue);
}

TEST_P(TreeShape, HalfLoadedHalfTyped) {
    const Shape& shape = GetParam();
    const std::size_t loaded = shape.added.size() / 2;
    std::string typed;
    std::string dialogue;
    for (const Entry& entry : entriesFor(shape.added.substr(loaded), shape.sharedPrefix)) {
        typed += add(entry);
        dialogue += menu() + kAddPrompts;
    }
    const RunResult run =
        runOnce(records(entriesFor(shape.added.substr(0, loaded), shape.sharedPrefix)),
                typed + lines({"1", "2", "8"}));
    expectListingsAndSave(run, dialogue);
}

INSTANTIATE_TEST_SUITE_P(Listings, TreeShape, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

TEST(Listings, EmptyBookListsNothingAtAll) {
    const RunResult run = runOnce(
        std::nullopt, lines({"1", "2", "3", "Lee", "4", "1", "4", "0", "5", "friend", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + menu() + menu() + kLastnamePrompt + menu() + kMonthPrompt +
                               menu() + kMonthPrompt + menu() + kStatusPrompt + menu()));
    EXPECT_EQ(run.data, "");
}

TEST(Listings, ByLastNameMatchesTheWholeLastNameExactly) {
    const Entry smithBob = person("Bob", "Smith");
    const Entry smithAnn = person("Ann", "Smith");
    const Entry smithersAl = person("Al", "Smithers");
    const Entry lowerCy = person("Cy", "smith");
    const Entry firstSmith = person("Smith", "Jones");  // Smith as first name only
    const std::string data = records({smithBob, smithAnn, firstSmith, smithersAl, lowerCy});

    const RunResult run =
        runOnce(data, lines({"3", "Smith", "3", "smith", "3", "Smit", "3", "Smith ", "3", " Smith",
                             "3", "Smith Ann", "3", "", "Smithers", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kLastnamePrompt + blocks({smithAnn, smithBob}) +  // Smith
                               menu() + kLastnamePrompt + block(lowerCy) +                // smith
                               menu() + kLastnamePrompt +                                 // Smit
                               menu() + kLastnamePrompt +  // "Smith "
                               menu() + kLastnamePrompt +  // " Smith"
                               menu() + kLastnamePrompt +  // blanks are allowed here: no error
                               menu() + kLastnamePrompt + kEnterValue + kLastnamePrompt +
                               block(smithersAl) + menu()));
    EXPECT_EQ(run.data, data);
}

TEST(Listings, ByMonthComparesTheStoredNumber) {
    const Entry july1 = person("Jo", "July", 7);
    const Entry july2 = person("Al", "July", 7);
    const Entry thirteen = person("Th", "Odd", 13);
    const Entry zero = person("Ze", "Zero", 0);
    const Entry negative = person("Ne", "Neg", -3);
    const Entry december = person("De", "Dec", 12);
    const std::string data = records({july1, july2, december, thirteen, negative, zero});

    const RunResult run = runOnce(data, lines({"4", "7", "4", "13", "4", "-3", "4", "0", "4",
                                               " +7th", "4", "8", "4", "July", "", "12", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kMonthPrompt + blocks({july2, july1}) +  //
                               menu() + kMonthPrompt + block(thirteen) +         //
                               menu() + kMonthPrompt + block(negative) +         //
                               menu() + kMonthPrompt + block(zero) +             //
                               menu() + kMonthPrompt + blocks({july2, july1}) +  //
                               menu() + kMonthPrompt +                           // 8: none
                               menu() + kMonthPrompt + kNotNumber + kMonthPrompt + kEnterValue +
                               kMonthPrompt + block(december) + menu()));
    EXPECT_EQ(run.data, data);
}

TEST(Listings, ByStatusMatchesTheWholeStatusExactly) {
    const Entry plain = person("Pa", "Plain", 1, "friend");
    const Entry upper = person("Up", "Upper", 1, "Friend");
    const Entry trailing = person("Tr", "Trail", 1, "friend ");
    const Entry two = person("Tw", "Two", 1, "best friend");
    const Entry plain2 = person("Ab", "Plain", 1, "friend");
    const std::string data = records({plain, plain2, upper, trailing, two});

    const RunResult run = runOnce(data, lines({"5", "friend", "5", "Friend", "5", "friend ", "5",
                                               "best friend", "5", "frie", "5", "", " ", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kStatusPrompt + blocks({plain2, plain}) +  //
                               menu() + kStatusPrompt + block(upper) +             //
                               menu() + kStatusPrompt + block(trailing) +          //
                               menu() + kStatusPrompt + block(two) +               //
                               menu() + kStatusPrompt +                            // frie
                               menu() + kStatusPrompt + kEnterValue + kStatusPrompt + menu()));
    EXPECT_EQ(run.data, data);
}

}  // namespace
}  // namespace e2e
