// The completion candidates: distinct values of the stored entries, those
// starting with the typed prefix, in byte order, from the tree as it is now.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "entries.h"
#include "records/ExtPersonType.h"
#include "tree/EntryTree.h"

using namespace addressbook;

namespace {

using Names = std::vector<std::string>;

ExtPersonType entry(const std::string& first, const std::string& last, const std::string& status,
                    const std::string& city = "city", const std::string& state = "st") {
    return fixtures::entryOf(fixtures::plainPerson(first, last, status, city, state));
}

// A book whose name-key order differs from the order of its last names
// alone: "Lee\x1b Zed" sorts before "Lee Ann" as a key, "Lee" before
// "Lee\x1b" as a last name.
class CompletionBook : public testing::Test {
protected:
    void SetUp() override {
        for (const ExtPersonType& each : {
                 entry("Bob", "Lee", "friend"),
                 entry("Ann", "Lee", "family"),
                 entry("Zed", "Lee\x1b", "friend"),
                 entry("Al", "Leeds", "best friend"),
                 entry("Ann", "Smith", "Friend"),
                 entry("Abe", "Lee", "friend "),
                 entry("Bea", "lee", "work"),
             }) {
            tree.insert(each);
        }
    }
    EntryTree tree;
};

TEST_F(CompletionBook, LastNamesAreDistinctSortedAndStartWithThePrefix) {
    const struct {
        std::string prefix;
        Names expected;
    } cases[] = {
        {"", {"Lee", "Lee\x1b", "Leeds", "Smith", "lee"}},
        {"Le", {"Lee", "Lee\x1b", "Leeds"}},
        {"Lee", {"Lee", "Lee\x1b", "Leeds"}},
        {"Leed", {"Leeds"}},
        {"Leeds", {"Leeds"}},
        {"l", {"lee"}},  // case counts
        {"Leeds ", {}},  // a longer prefix than the name matches nothing
        {"X", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.lastNamesStartingWith(c.prefix), c.expected) << "prefix " << c.prefix;
    }
}

TEST_F(CompletionBook, StatusesAreDistinctAndKeepTheirBlanks) {
    EXPECT_EQ(tree.statusesStartingWith(""),
              (Names{"Friend", "best friend", "family", "friend", "friend ", "work"}));
    EXPECT_EQ(tree.statusesStartingWith("f"), (Names{"family", "friend", "friend "}));
    EXPECT_EQ(tree.statusesStartingWith("friend"), (Names{"friend", "friend "}));
    EXPECT_EQ(tree.statusesStartingWith("best f"), (Names{"best friend"}));
}

TEST_F(CompletionBook, FirstNamesComeOnlyFromTheWholeLastName) {
    EXPECT_EQ(tree.firstNamesStartingWith("Lee", ""), (Names{"Abe", "Ann", "Bob"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Lee", "A"), (Names{"Abe", "Ann"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Lee", "An"), (Names{"Ann"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Lee\x1b", ""), (Names{"Zed"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Le", ""), Names{});
    EXPECT_EQ(tree.firstNamesStartingWith("lee", ""), (Names{"Bea"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Nobody", ""), Names{});
}

TEST_F(CompletionBook, FollowTheTreeAsItIsNow) {
    tree.remove("Al", "Leeds");
    tree.insert(entry("Cy", "Lee", "new"));
    EXPECT_EQ(tree.lastNamesStartingWith("Lee"), (Names{"Lee", "Lee\x1b"}));
    EXPECT_EQ(tree.firstNamesStartingWith("Lee", ""), (Names{"Abe", "Ann", "Bob", "Cy"}));
    EXPECT_EQ(tree.statusesStartingWith("n"), (Names{"new"}));
}

// Cities and states of option 6 come from every entry, as stored: blanks,
// case and bytes beyond ASCII kept, a control character too (the terminal
// leaves such a candidate out, not the book).
TEST(Completions, CitiesAndStatesAreTheDistinctStoredValues) {
    EntryTree tree;
    for (const ExtPersonType& each : {
             entry("Ann", "Lee", "s", "Oakdale", "CA"),
             entry("Bob", "Lee", "s", "Oak Park", "IL"),
             entry("Cy", "Moss", "s", "Oakdale", "CA"),
             entry("Di", "Moss", "s", "oakdale", "Ca "),
             entry("Ed", "Zorn", "s", "M\xc3\xbcnchen", "BY"),
             entry("Fay", "Zorn", "s", "Oak\x1b", "C\tA"),
         }) {
        tree.insert(each);
    }
    const struct {
        std::string prefix;
        Names cities;
        Names states;
    } cases[] = {
        {"",
         {"M\xc3\xbcnchen", "Oak\x1b", "Oak Park", "Oakdale", "oakdale"},
         {"BY", "C\tA", "CA", "Ca ", "IL"}},
        {"O", {"Oak\x1b", "Oak Park", "Oakdale"}, {}},
        {"Oak ", {"Oak Park"}, {}},
        {"C", {}, {"C\tA", "CA", "Ca "}},
        {"CA", {}, {"CA"}},
        {"M\xc3", {"M\xc3\xbcnchen"}, {}},
        {"Oakdale!", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.citiesStartingWith(c.prefix), c.cities) << "prefix " << c.prefix;
        EXPECT_EQ(tree.statesStartingWith(c.prefix), c.states) << "prefix " << c.prefix;
    }
    tree.remove("Bob", "Lee");
    tree.insert(entry("Gus", "Ames", "s", "Oak Hill", "IL"));
    EXPECT_EQ(tree.citiesStartingWith("Oak "), (Names{"Oak Hill"}));
    tree.remove("Gus", "Ames");
    EXPECT_EQ(tree.statesStartingWith("I"), Names{});
}

TEST(Completions, AnEmptyBookHasNone) {
    const EntryTree tree;
    EXPECT_EQ(tree.lastNamesStartingWith(""), Names{});
    EXPECT_EQ(tree.statusesStartingWith(""), Names{});
    EXPECT_EQ(tree.citiesStartingWith(""), Names{});
    EXPECT_EQ(tree.statesStartingWith(""), Names{});
    EXPECT_EQ(tree.firstNamesStartingWith("", ""), Names{});
}

}  // namespace
