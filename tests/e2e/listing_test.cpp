// Options 1 to 5: the two whole-book listings, which show the shape of the
// tree, and the three filtered ones.
#include <ostream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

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
    // The book changed, and so saved, but its tree as loaded.
    const Shape& shape = GetParam();
    const RunResult run = runOnce(records(entriesFor(shape.added, shape.sharedPrefix)),
                                  addAndDelete() + lines({"1", "2", "8"}));
    expectListingsAndSave(run, kAddedAndDeleted);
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
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menu() + menu() + menu() + kLastnamePrompt + menu() + kMonthPrompt +
                               menu() + kMonthPrompt + menu() + kStatusPrompt + menu()));
    EXPECT_FALSE(run.dataMode.has_value()) << "a book never changed made a data.txt";
}

// One filtered listing asked for at the menu: the answers typed at its
// prompt, each refused one with the error line it gets, and the entries
// shown for the answer taken, in the order shown.
struct Query {
    std::vector<std::string> typed;
    std::vector<std::string> refusals;  // one per answer typed before the last
    std::vector<Entry> shown;
};

// Options 3, 4 and 5 over a book of their own (given in file order).
struct Filter {
    std::string name;
    std::string option;
    std::string prompt;
    std::vector<Entry> book;
    std::vector<Query> queries;
};

std::vector<Filter> filters() {
    const Entry smithBob = person("Bob", "Smith");
    const Entry smithAnn = person("Ann", "Smith");
    const Entry smithersAl = person("Al", "Smithers");
    const Entry lowerCy = person("Cy", "smith");
    const Entry firstSmith = person("Smith", "Jones");  // Smith as first name only

    const Entry july1 = person("Jo", "July", 7);
    const Entry july2 = person("Al", "July", 7);
    const Entry thirteen = person("Th", "Odd", 13);
    const Entry zero = person("Ze", "Zero", 0);
    const Entry negative = person("Ne", "Neg", -3);
    const Entry december = person("De", "Dec", 12);

    const Entry plain = person("Pa", "Plain", 1, "friend");
    const Entry upper = person("Up", "Upper", 1, "Friend");
    const Entry trailing = person("Tr", "Trail", 1, "friend ");
    const Entry two = person("Tw", "Two", 1, "best friend");
    const Entry plain2 = person("Ab", "Plain", 1, "friend");

    return {
        {"ByLastName",
         "3",
         kLastnamePrompt,
         {smithBob, smithAnn, firstSmith, smithersAl, lowerCy},
         {
             {{"Smith"}, {}, {smithAnn, smithBob}},
             {{"smith"}, {}, {lowerCy}},
             {{"Smit"}, {}, {}},
             {{"Smith "}, {}, {}},
             {{" Smith"}, {}, {}},
             {{"Smith Ann"}, {}, {}},  // blanks are allowed here: no error
             {{"", "Smithers"}, {kEnterValue}, {smithersAl}},
         }},
        {"ByMonth",
         "4",
         kMonthPrompt,
         {july1, july2, december, thirteen, negative, zero},
         {
             {{"7"}, {}, {july2, july1}},
             {{"13"}, {}, {thirteen}},
             {{"-3"}, {}, {negative}},
             {{"0"}, {}, {zero}},
             {{" +7th"}, {}, {july2, july1}},
             {{"8"}, {}, {}},
             {{"July", "", "12"}, {kNotNumber, kEnterValue}, {december}},
         }},
        {"ByStatus",
         "5",
         kStatusPrompt,
         {plain, plain2, upper, trailing, two},
         {
             {{"friend"}, {}, {plain2, plain}},
             {{"Friend"}, {}, {upper}},
             {{"friend "}, {}, {trailing}},
             {{"best friend"}, {}, {two}},
             {{"frie"}, {}, {}},
             {{"", " "}, {kEnterValue}, {}},
         }},
    };
}

void PrintTo(const Filter& value, std::ostream* out) { *out << value.name; }

class FilteredListing : public testing::TestWithParam<Filter> {};

// Every query of a filter in one session: the listing shows exactly the
// entries whose field equals the answer as a whole, in name-key order.
TEST_P(FilteredListing, ShowsTheExactMatchesInNameOrder) {
    const Filter& filter = GetParam();
    std::string typed;
    std::string shown;
    for (const Query& query : filter.queries) {
        typed += filter.option + "\n";
        shown += menu() + filter.prompt;
        for (std::size_t i = 0; i < query.typed.size(); ++i) {
            typed += query.typed[i] + "\n";
            if (i < query.refusals.size()) {
                shown += query.refusals[i] + filter.prompt;
            }
        }
        shown += blocks(query.shown);
    }
    const std::string data = records(filter.book);
    const RunResult run = runOnce(data, typed + "8\n");
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(shown + menu()));
    EXPECT_EQ(run.data, data);
}

INSTANTIATE_TEST_SUITE_P(Listings, FilteredListing, testing::ValuesIn(filters()),
                         [](const testing::TestParamInfo<Filter>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace e2e
