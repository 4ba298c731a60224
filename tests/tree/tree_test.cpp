// The entry tree: its shape after insertions, the byte order of name keys,
// dropped duplicates, every case of deletion, the five listings and the
// structural queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/ExtPersonType.h"
#include "test_support.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"
#include "tree/tree_support.h"

using namespace addressbook;

namespace {

using testing_support::blockOf;
using testing_support::blocksOf;
using testing_support::insertAll;
using testing_support::lastNamesOf;
using testing_support::lettersOf;
using testing_support::makeEntry;
using testing_support::namesOf;
using testing_support::SyncRecorder;
using testing_support::TestTree;

// The listing text expected for single-letter keys shown in `order`.
std::string lettersListing(const std::string& order) {
    std::vector<ExtPersonType> entries;
    // These entries go straight into the text without passing through a tree, so the expected
    // listing does not depend on the insertion or printing under test. The letters keep the order
    // given, and an empty `order` yields no entries.
    for (const std::string& key : lettersOf(order)) {
        entries.push_back(makeEntry(key));
    }
    return blocksOf(entries);
}

// The key of a node, or "-" for none: for checking links directly.
std::string keyAt(const TreeNode* node) {
    // Returning a marker for a null link lets a test compare a missing child like a stored key.
    // That covers the last step of a path only: in `keyAt(tree.top()->left->left)`, both `top()`
    // and its left child must exist.
    return node == nullptr ? "-" : node->entry.getLastName();
}

// The strings hold one key per letter. `depthFirst` is the in-order walk, so its letters are
// sorted, while `breadthFirst` reads the levels from top to bottom and left to right. With
// distinct keys the two together allow one tree shape. `height` counts nodes on the longest path,
// so a single entry has height 1.
struct Shape {
    const char* inserted;
    const char* depthFirst;
    const char* breadthFirst;
    int height;
};

// GoogleTest uses this operator to describe the parameter of a failed case; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const Shape& shape) {
    return out << "inserted " << shape.inserted;
}

class TreeShape : public ::testing::TestWithParam<Shape> {};

// The names are compared first because a mismatch there gives a short message. The comparisons of
// whole blocks that follow also check the other printed fields.
TEST_P(TreeShape, ListingsShowTheShapeOfTheInsertionOrder) {
    const Shape& shape = GetParam();
    TestTree tree;
    insertAll(tree, lettersOf(shape.inserted));
    EXPECT_EQ(lastNamesOf(tree.depthFirst()), lettersOf(shape.depthFirst));
    EXPECT_EQ(lastNamesOf(tree.breadthFirst()), lettersOf(shape.breadthFirst));
    EXPECT_EQ(tree.depthFirst(), lettersListing(shape.depthFirst));
    EXPECT_EQ(tree.breadthFirst(), lettersListing(shape.breadthFirst));
    EXPECT_EQ(tree.levels(), shape.height);

    // Level by level, printLevel gives the breadth-first listing in pieces,
    // and nothing outside the tree's levels.
    std::string levels;
    // Levels count from 1 at the root. For "DBFACEG" the loop collects "D", "BF" and "ACEG", which
    // join to the breadth-first order. Each piece must be non-empty, since a level within the
    // height holds at least one node.
    for (int level = 1; level <= tree.levels(); ++level) {
        const std::string one = tree.level(tree.top(), level);
        EXPECT_FALSE(one.empty()) << "level " << level;
        levels += one;
    }
    EXPECT_EQ(levels, tree.breadthFirst());
    // For "BAC", with two levels, this asks for level 3; the next two lines ask for levels below
    // the root's number. A level that does not exist prints nothing and is not an error.
    EXPECT_EQ(tree.level(tree.top(), tree.levels() + 1), "");
    EXPECT_EQ(tree.level(tree.top(), 0), "");
    EXPECT_EQ(tree.level(tree.top(), -1), "");
}

// For example, "GECAFBD" puts E under G, C and F under E, A and D under C, and B to the right of
// A. Its levels are G, E, CF, AD and B, so the height is 5. "AZBYC" turns the other way at each
// step, which makes a chain of five nodes although the input is not sorted.
INSTANTIATE_TEST_SUITE_P(Orders, TreeShape,
                         ::testing::Values(Shape{"B", "B", "B", 1}, Shape{"BAC", "ABC", "BAC", 2},
                                           Shape{"ABC", "ABC", "ABC", 3},
                                           Shape{"CBA", "ABC", "CBA", 3},
                                           Shape{"DBFACEG", "ABCDEFG", "DBFACEG", 3},
                                           Shape{"GECAFBD", "ABCDEFG", "GECFADB", 5},
                                           Shape{"AZBYC", "ABCYZ", "AZBYC", 5},
                                           Shape{"MDRBFKTA", "ABDFKMRT", "MDRBFTAK", 4}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // The insertion string becomes part of the test's name, so it must be
                             // non-empty, contain letters, digits or underscores, and differ from
                             // that of the other shapes.
                             return std::string(info.param.inserted);
                         });

// The links are read from the nodes themselves here, so a listing that happened to hide a wrong
// link could not mask it.
TEST(TreeInsert, BuildsTheLinksOfTheOrder) {
    TestTree tree;
    EXPECT_EQ(tree.top(), nullptr);
    insertAll(tree, lettersOf("BAC"));
    // An ASSERT ends the test at once, where an EXPECT would go on to the lines below and follow a
    // null root.
    ASSERT_NE(tree.top(), nullptr);
    EXPECT_EQ(keyAt(tree.top()), "B");
    EXPECT_EQ(keyAt(tree.top()->left), "A");
    EXPECT_EQ(keyAt(tree.top()->right), "C");
    EXPECT_EQ(keyAt(tree.top()->left->left), "-");
    EXPECT_EQ(keyAt(tree.top()->right->right), "-");

    TestTree chain;
    // Sorted input gives a chain to the right: the tree does not rebalance, so A stays the root
    // and its left link stays empty.
    insertAll(chain, lettersOf("ABC"));
    EXPECT_EQ(keyAt(chain.top()), "A");
    EXPECT_EQ(keyAt(chain.top()->left), "-");
    EXPECT_EQ(keyAt(chain.top()->right), "B");
    EXPECT_EQ(keyAt(chain.top()->right->right), "C");
}

TEST(TreeInsert, OrdersKeysByTheirBytes) {
    // Upper case before lower case, a prefix first, the space between the
    // names before any letter, bytes above 0x7F after every ASCII one.
    TestTree tree;
    // Each pair is last name, then first name. "Lee Bo" sorts before "Leeds Al" because the space
    // (0x20) meets 'd' (0x64) at the fourth byte, and "Lee ANN" before "Lee Ann" because 'N'
    // (0x4E) is less than 'n' (0x6E). The byte 0xC3 must compare as 195; as a signed char it would
    // be -61 and sort first.
    const char* names[][2] = {
        {"smith", "Al"},  {"Leeds", "Al"}, {"Smith", "Bob"}, {"\xc3\x89mile", "Al"},
        {"Lee", "Anna"},  {"Zed", "Al"},   {"adams", "Al"},  {"Lee", "Ann"},
        {"Smith", "Ann"}, {"Lee", "Bo"},   {"Lee", "ANN"},
    };
    for (const auto& name : names) {
        tree.insert(makeEntry(name[0], name[1]));
    }
    EXPECT_EQ(namesOf(tree.depthFirst()),
              (std::vector<std::string>{"Lee, ANN", "Lee, Ann", "Lee, Anna", "Lee, Bo", "Leeds, Al",
                                        "Smith, Ann", "Smith, Bob", "Zed, Al", "adams, Al",
                                        "smith, Al", "\xc3\x89mile, Al"}));
}

TEST(TreeInsert, AnEntryWithAStoredKeyIsDropped) {
    TestTree tree;
    const ExtPersonType stored = makeEntry("Smith", "Ann");
    tree.insert(stored);
    tree.insert(makeEntry("Jones", "Al"));
    const std::string before = tree.breadthFirst();

    // This entry has the stored name key "Smith Ann" but its own address, phone and status, so
    // replacing the stored entry or adding a second one would change the listing.
    fixtures::Entry newer = fixtures::person("Ann", "Smith", 1, "new");
    newer.street = "1 New St";
    newer.city = "Newtown";
    newer.state = "NY";
    newer.zip = "11111";
    newer.day = 1;
    newer.year = 2000;
    newer.phone = "000";
    ExtPersonType other = fixtures::entryOf(newer);
    tree.insert(other);
    EXPECT_EQ(tree.breadthFirst(), before);
    EXPECT_EQ(tree.byLastName("Smith"), blockOf(stored));
    EXPECT_EQ(tree.levels(), 2);

    // Different names that join to the same key are the same entry too.
    tree.insert(makeEntry("Van", "Dyke Ann"));
    const std::string withVan = tree.depthFirst();
    // Both calls form the key "Van Dyke Ann": "Van" with "Dyke Ann", then "Van Dyke" with "Ann".
    // The first one stays with its names split as they were, so a search for the last name "Van
    // Dyke" finds nothing.
    tree.insert(makeEntry("Van Dyke", "Ann"));
    EXPECT_EQ(tree.depthFirst(), withVan);
    EXPECT_EQ(tree.byLastName("Van Dyke"), "");
}

TEST(TreeInsert, TheCallersEntryIsCopied) {
    TestTree tree;
    ExtPersonType entry = makeEntry("Lee", "Ann");
    tree.insert(entry);
    // If the tree still referred to the caller's object, these changes would show in the listing.
    // The new first name would even alter a stored key without moving its node, which would break
    // the search order.
    entry.setStatus("changed");
    entry.setFirstName("Bo");
    EXPECT_EQ(tree.depthFirst(), blockOf(makeEntry("Lee", "Ann")));
}

// `removed` is worked through in order, and the remaining fields describe the tree after the last
// removal. `inserted` and both listings may be empty, which stands for an empty tree with height
// 0.
struct Removal {
    const char* name;
    const char* inserted;
    std::vector<std::string> removed;  // last names, each with first name "x"
    const char* depthFirst;
    const char* breadthFirst;
    int height;
};

std::ostream& operator<<(std::ostream& out, const Removal& removal) { return out << removal.name; }

class TreeRemove : public ::testing::TestWithParam<Removal> {};

TEST_P(TreeRemove, LeavesTheRightTree) {
    const Removal& removal = GetParam();
    TestTree tree;
    insertAll(tree, lettersOf(removal.inserted));
    for (const std::string& last : removal.removed) {
        // `remove` takes the first name before the last name, the reverse of `makeEntry`. A name
        // that is not stored must leave the tree as it is.
        tree.remove("x", last);
    }
    EXPECT_EQ(lastNamesOf(tree.breadthFirst()), lettersOf(removal.breadthFirst));
    EXPECT_EQ(lastNamesOf(tree.depthFirst()), lettersOf(removal.depthFirst));
    // Whole blocks: an entry that moved up carries every one of its fields.
    EXPECT_EQ(tree.breadthFirst(), lettersListing(removal.breadthFirst));
    EXPECT_EQ(tree.depthFirst(), lettersListing(removal.depthFirst));
    EXPECT_EQ(tree.levels(), removal.height);
}

// A node with two children takes the entry of the leftmost node in its right subtree. In
// "DBLHFGJ", removing D brings F up to the root and G takes F's old place under H, giving levels
// F, BL, H, GJ. In "TheRootTwiceOver", removing D makes E the root, and removing E then brings up
// F, which was its right child. The case names become test names, so they must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeRemove,
    ::testing::Values(
        Removal{"Leaf", "DBFACEG", {"A"}, "BCDEFG", "DBFCEG", 3},
        Removal{"LastLeafOfAChain", "ABC", {"C"}, "AB", "AB", 2},
        Removal{"OnlyLeftChild", "DBFA", {"B"}, "ADF", "DAF", 2},
        Removal{"OnlyRightChild", "DBFC", {"B"}, "CDF", "DCF", 2},
        Removal{"OnlyLeftChildWithSubtree", "HDJBAC", {"D"}, "ABCHJ", "HBJAC", 3},
        Removal{"OnlyRightChildWithSubtree", "BADCE", {"A", "B"}, "CDE", "DCE", 2},
        Removal{"TwoChildrenSuccessorIsRightChild", "BAC", {"B"}, "AC", "CA", 2},
        Removal{"TwoChildrenBelowTheRoot", "DBFACEG", {"B"}, "ACDEFG", "DCFAEG", 3},
        Removal{"TwoChildrenAtTheRoot", "DBFACEG", {"D"}, "ABCEFG", "EBFACG", 3},
        Removal{"SuccessorWithARightSubtree", "DBHFG", {"D"}, "BFGH", "FBHG", 3},
        Removal{"SuccessorDeepDown", "DBLHFGJ", {"D"}, "BFGHJL", "FBLHGJ", 4},
        Removal{"RootWithOnlyRightChild", "ABC", {"A"}, "BC", "BC", 2},
        Removal{"RootWithOnlyLeftChild", "CBA", {"C"}, "AB", "BA", 2},
        Removal{"TheOnlyEntry", "A", {"A"}, "", "", 0},
        Removal{"EveryEntry", "DBFACEG", {"D", "A", "G", "B", "F", "C", "E"}, "", "", 0},
        Removal{"NameNotStored", "DBFACEG", {"X"}, "ABCDEFG", "DBFACEG", 3},
        Removal{"NameBetweenStoredOnes", "DBF", {"C", "E", "0", "Z"}, "BDF", "DBF", 2},
        Removal{"FromAnEmptyTree", "", {"A"}, "", "", 0},
        Removal{"TheSameNameTwice", "DBFACEG", {"B", "B"}, "ACDEFG", "DCFAEG", 3},
        Removal{"TheRootTwiceOver", "DBFACEG", {"D", "E"}, "ABCFG", "FBGAC", 3}),
    [](const ::testing::TestParamInfo<Removal>& info) { return info.param.name; });

TEST(TreeRemoveNames, MustMatchExactlyAndComeFirstNameFirst) {
    TestTree tree;
    tree.insert(makeEntry("Smith", "Ann"));
    tree.insert(makeEntry("Jones", "Al"));
    const std::string before = tree.breadthFirst();
    // Each pair is first name, then last name. Joined by a space as a name key, {"", "Smith Ann"}
    // ends in an extra space and {"Smith Ann", ""} begins with one, so neither equals "Smith Ann".
    // {"Smith", "Ann"} has the names swapped and gives "Ann Smith".
    const char* misses[][2] = {
        {"Ann", "smith"}, {"Ann ", "Smith"}, {"Ann", "Smith "}, {" Ann", "Smith"}, {"An", "Smith"},
        {"Smith", "Ann"}, {"", "Smith Ann"}, {"Smith Ann", ""}, {"Ann", ""},       {"", ""},
    };
    for (const auto& miss : misses) {
        tree.remove(miss[0], miss[1]);
        // Comparing after each call, and not once after the loop, ties a failure to the pair that
        // caused it. One tree serves all the pairs because a miss must change nothing.
        EXPECT_EQ(tree.breadthFirst(), before)
            << "remove(\"" << miss[0] << "\", \"" << miss[1] << "\") deleted something";
    }
    tree.remove("Ann", "Smith");
    EXPECT_EQ(namesOf(tree.depthFirst()), std::vector<std::string>{"Jones, Al"});
}

TEST(TreeRemoveNames, EmptiedTreeTakesANewRoot) {
    TestTree tree;
    tree.insert(makeEntry("A"));
    tree.remove("x", "A");
    // The root link must be reset when the last node goes. The next insertion tells an empty tree
    // by it, and would otherwise follow a freed node.
    EXPECT_EQ(tree.top(), nullptr);
    tree.insert(makeEntry("B"));
    ASSERT_NE(tree.top(), nullptr);
    EXPECT_EQ(keyAt(tree.top()), "B");
    EXPECT_EQ(tree.levels(), 1);
}

TEST(TreeRemoveNames, TwoChildrenDeleteKeepsTheNodeAndMovesTheSuccessorUp) {
    // The deleted entry's node stays in place with the successor's entry;
    // the successor's own node is the one freed (sanitizer builds check
    // that no node leaks and none is freed twice).
    TestTree tree;
    // This builds D with children B and H, F to the left of H, and G to the right of F. D's
    // successor F is thus not its direct child and has a subtree of its own to hand over.
    insertAll(tree, lettersOf("DBHFG"));
    // Both addresses are taken before the removal. They are compared afterwards but not followed,
    // so the check itself cannot read a freed node.
    const TreeNode* rootBefore = tree.top();
    const TreeNode* rightBefore = tree.top()->right;
    tree.remove("x", "D");
    EXPECT_EQ(tree.top(), rootBefore);
    EXPECT_EQ(tree.top()->right, rightBefore);
    EXPECT_EQ(keyAt(tree.top()), "F");
    // F had no left child, so its right child G can take its place under H without disturbing the
    // order.
    EXPECT_EQ(keyAt(tree.top()->right->left), "G");
    const std::vector<std::string> listed = lastNamesOf(tree.depthFirst());
    // Copying the successor's entry upwards without unlinking its old node would list F twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "F"), 1);
}

// A tree for the filters, with fields chosen to sit right next to the
// values looked for.
class TreeFilters : public ::testing::Test {
protected:
    // The arguments come last name first, as in a name key, while `fixtures::person` takes the
    // first name first. The fields set here are the same for all entries, so the entries differ in
    // their names, month and status.
    static ExtPersonType person(const char* last, const char* first, std::int32_t month,
                                const char* status) {
        fixtures::Entry e = fixtures::person(first, last, month, status);
        e.street = "";
        e.city = "Oakdale";
        e.state = "CA";
        e.zip = "987";
        e.day = 1;
        e.phone = "555";
        return fixtures::entryOf(std::move(e));
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with a freshly
    // filled tree. Smith Bob comes first and becomes the root, with Smith Ann in its left subtree;
    // entries with the same last name therefore sit in different places.
    void SetUp() override {
        for (const ExtPersonType& entry : entries) {
            tree.insert(entry);
        }
    }

    // The blocks of the named entries, in the order given.
    std::string blocks(const std::vector<std::string>& keys) const {
        // Keys have the form "Smith Ann". The outer loop runs over the keys, so the text follows
        // their order and not the order of `entries`. A key without a matching entry adds nothing,
        // so the keys must be spelled exactly.
        std::string text;
        for (const std::string& key : keys) {
            for (const ExtPersonType& entry : entries) {
                if (entry.getNameKey() == key) {
                    text += blockOf(entry);
                }
            }
        }
        return text;
    }

    // The order matters twice: it is the insertion order, and a test below picks Adams Di by index
    // 4. Months such as 0, 13 and -3 are stored as given, which lets the month filter be tested
    // outside 1 to 12.
    const std::vector<ExtPersonType> entries = {
        person("Smith", "Bob", 1, "friend"),
        person("Smith", "Ann", 12, "friend"),
        person("Smithers", "Al", 13, "Friend"),
        person("Jones", "Cy", 0, "friend "),
        person("Adams", "Di", -3, ""),
        person("Smit", "Ed", 7, " friend"),
        person("smith", "Fay", 2147483647, "family"),
    };
    TestTree tree;
};

// The three filtered listings: each shows, in name-key order, the entries
// whose field equals the argument as a whole, bytes and case alike.
TEST_F(TreeFilters, ShowTheExactMatchesInNameOrder) {
    enum class Field { kLastName, kMonth, kStatus };
    // A case fills in the field it searches by and leaves the other at "" or 0. "Smith" must not
    // find Smithers or smith, month 2 must not find 12, and month 3 must not find -3. The smallest
    // month is written as a subtraction because the literal 2147483648 does not fit in a 32-bit
    // int.
    const struct {
        Field field;
        std::string text;  // the last name or the status
        std::int32_t month;
        std::vector<std::string> keys;
    } cases[] = {
        {Field::kLastName, "Smith", 0, {"Smith Ann", "Smith Bob"}},
        {Field::kLastName, "smith", 0, {"smith Fay"}},
        {Field::kLastName, "Smit", 0, {"Smit Ed"}},
        {Field::kLastName, "Smithers", 0, {"Smithers Al"}},
        {Field::kLastName, "Smith ", 0, {}},
        {Field::kLastName, " Smith", 0, {}},
        {Field::kLastName, "SMITH", 0, {}},
        {Field::kLastName, "Smi", 0, {}},
        {Field::kLastName, "Smith Ann", 0, {}},
        {Field::kLastName, "", 0, {}},
        {Field::kMonth, "", 1, {"Smith Bob"}},
        {Field::kMonth, "", 12, {"Smith Ann"}},
        {Field::kMonth, "", 13, {"Smithers Al"}},
        {Field::kMonth, "", 0, {"Jones Cy"}},
        {Field::kMonth, "", -3, {"Adams Di"}},
        {Field::kMonth, "", 2147483647, {"smith Fay"}},
        {Field::kMonth, "", 2, {}},
        {Field::kMonth, "", 3, {}},
        {Field::kMonth, "", -1, {}},
        {Field::kMonth, "", -2147483647 - 1, {}},
        {Field::kStatus, "friend", 0, {"Smith Ann", "Smith Bob"}},
        {Field::kStatus, "Friend", 0, {"Smithers Al"}},
        {Field::kStatus, "friend ", 0, {"Jones Cy"}},
        {Field::kStatus, " friend", 0, {"Smit Ed"}},
        {Field::kStatus, "", 0, {"Adams Di"}},
        {Field::kStatus, "friends", 0, {}},
        {Field::kStatus, "frien", 0, {}},
        {Field::kStatus, "FRIEND", 0, {}},
        {Field::kStatus, "fam", 0, {}},
    };
    // The expected keys are listed in name-key order: "Smith Ann" stands before "Smith Bob"
    // although Bob was inserted first. An empty key list expects an empty listing.
    for (const auto& c : cases) {
        switch (c.field) {
            case Field::kLastName:
                EXPECT_EQ(tree.byLastName(c.text), blocks(c.keys))
                    << "last name \"" << c.text << '"';
                break;
            case Field::kMonth:
                EXPECT_EQ(tree.byMonth(c.month), blocks(c.keys)) << "month " << c.month;
                break;
            case Field::kStatus:
                EXPECT_EQ(tree.byStatus(c.text), blocks(c.keys)) << "status \"" << c.text << '"';
                break;
        }
    }
}

TEST_F(TreeFilters, EveryBlockIsFollowedByOneEmptyLine) {
    // The blocks have an empty street line inside; what closes each block
    // is exactly two line ends after the date.
    const std::string listing = tree.depthFirst();
    EXPECT_EQ(listing, blocks({"Adams Di", "Jones Cy", "Smit Ed", "Smith Ann", "Smith Bob",
                               "Smithers Al", "smith Fay"}));
    // The last three bytes are the final digit of the last entry's date and the two line ends that
    // close its block.
    EXPECT_EQ(listing.substr(listing.size() - 3), "0\n\n");
    // An empty street line accounts for two line ends in a row, and so does the end of a block.
    // Three in a row would mean an extra empty line.
    EXPECT_EQ(listing.find("\n\n\n"), std::string::npos);
    const std::string first = entries[4].toString() + "\n\n";
    EXPECT_EQ(listing.substr(0, first.size()), first);
}

TEST(TreeListings, EmptyTreePrintsNothing) {
    TestTree tree;
    EXPECT_EQ(tree.levels(), 0);
    EXPECT_EQ(tree.depthFirst(), "");
    EXPECT_EQ(tree.breadthFirst(), "");
    EXPECT_EQ(tree.byLastName("Smith"), "");
    // An empty search text must not act as a match for everything or for a missing node; the same
    // holds for the status below.
    EXPECT_EQ(tree.byLastName(""), "");
    EXPECT_EQ(tree.byMonth(0), "");
    EXPECT_EQ(tree.byStatus(""), "");
    EXPECT_EQ(tree.level(nullptr, 1), "");
}

TEST(TreeListings, WriteOnlyToTheirStreamAndFlushItAtTheEnd) {
    TestTree tree;
    insertAll(tree, lettersOf("DBFACEG"));
    const fixtures::CapturedStream console(std::cout);
    // The lambdas capture nothing, so they convert to plain function pointers, and the tree and
    // stream reach them as arguments. Month 1 lists all seven letters because the entries from
    // `makeEntry` share that month, while their status contains the name and so picks out E alone.
    const struct {
        const char* what;
        void (*list)(const TestTree&, std::ostream&);
        std::string expected;
    } cases[] = {
        {"depth first", [](const TestTree& t, std::ostream& o) { t.printDepthFirst(o); },
         lettersListing("ABCDEFG")},
        {"breadth first", [](const TestTree& t, std::ostream& o) { t.printBreadthFirst(o); },
         lettersListing("DBFACEG")},
        {"by last name", [](const TestTree& t, std::ostream& o) { t.printByLastName("C", o); },
         lettersListing("C")},
        {"by month", [](const TestTree& t, std::ostream& o) { t.printByMonth(1, o); },
         lettersListing("ABCDEFG")},
        {"by status", [](const TestTree& t, std::ostream& o) { t.printByStatus("status E/x", o); },
         lettersListing("E")},
        {"one level", [](const TestTree& t, std::ostream& o) { t.printLevel(t.top(), 3, o); },
         lettersListing("ACEG")},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps its text and flush positions apart from those of the
        // case before.
        SyncRecorder recorder;
        std::ostream out(&recorder);
        c.list(tree, out);
        EXPECT_EQ(recorder.text(), c.expected) << c.what;
        // This must be an ASSERT, because calling `back()` on an empty sequence in the next check
        // would be undefined.
        ASSERT_FALSE(recorder.syncs().empty()) << c.what << " never flushed";
        // The last flush has to come when the full length has been written. A flush before the
        // final bytes would record a smaller number.
        EXPECT_EQ(recorder.syncs().back(), c.expected.size()) << c.what;
    }
    EXPECT_EQ(console.text(), "");
}

// The listings write each entry's listing form straight into their blocks:
// the bytes must be toString()'s, whatever the fields hold, and an entry
// larger than a block must come out whole.
TEST(TreeListings, AnEntryBlockIsItsToStringByteForByte) {
    using namespace std::string_literals;
    const std::string huge(200'000, 'x');
    // The fields hold separators, control bytes, an incomplete UTF-8 sequence and the extreme
    // month and day values, none of which may be altered. The `s` suffix keeps "\0z" at two bytes;
    // as a plain C string it would end at the zero byte. The name keys must differ, or `tree`
    // would drop an entry that `sorted` still holds.
    const std::vector<ExtPersonType> entries = {
        ExtPersonType(),
        ExtPersonType("", "A", AddressType("", "", "", ""), DateType(0, 0, 0), "", ""),
        ExtPersonType("Ann", "B, C", AddressType(", ", ",", " , ", ""), DateType(-1, 13, 0),
                      "555, 0101", ", friend, "),
        ExtPersonType("a\nb", "C\x1b[2J", AddressType("\t\r\x7f", "\xc2\x85", "\xc2", "\0z"s),
                      DateType(2147483647, -2147483647 - 1, 7), "\a\b", "\x1b]0;t\x07"),
        ExtPersonType("Long first name here", "Long last name here",
                      AddressType("A street longer than fifteen", huge, "State", "Zip"),
                      DateType(7, 4, 1990), "phone", huge),
    };
    TestTree tree;
    std::string inKeyOrder;
    for (const ExtPersonType& entry : entries) {
        // A tree with a single entry prints just that block in either order, so a mismatch points
        // to the entry and not to the walk.
        TestTree alone;
        alone.insert(entry);
        EXPECT_EQ(alone.depthFirst(), blockOf(entry)) << testing::PrintToString(entry.toString());
        EXPECT_EQ(alone.breadthFirst(), blockOf(entry));
        tree.insert(entry);
    }
    std::vector<ExtPersonType> sorted = entries;
    // String comparison treats bytes as unsigned, which is the order the tree uses for its keys,
    // so the sorted vector matches the depth-first walk.
    std::sort(sorted.begin(), sorted.end(), [](const ExtPersonType& a, const ExtPersonType& b) {
        return a.getNameKey() < b.getNameKey();
    });
    EXPECT_EQ(tree.depthFirst(), blocksOf(sorted));
}

TEST(TreeListings, LevelsOfASubtree) {
    TestTree tree;
    insertAll(tree, lettersOf("DBFACEG"));
    // Levels are counted from the node passed in, not from the root: F is on level 2 of the whole
    // tree but on level 1 here, and E and G follow on level 2.
    const TreeNode* right = tree.top()->right;
    EXPECT_EQ(tree.level(right, 1), lettersListing("F"));
    EXPECT_EQ(tree.level(right, 2), lettersListing("EG"));
    EXPECT_EQ(tree.level(right, 3), "");
    EXPECT_EQ(tree.level(tree.top(), 2), lettersListing("BF"));
}

TEST(TreeQueries, HeightAndLeftmostNode) {
    TestTree tree;
    // Null stands for an empty subtree: it has height 0 and no leftmost node.
    EXPECT_EQ(tree.height(nullptr), 0);
    EXPECT_EQ(tree.findMin(nullptr), nullptr);

    tree.insert(makeEntry("M"));
    TreeNode* const single = tree.top();
    EXPECT_EQ(tree.height(single), 1);
    // A node without a left child is its own minimum, which is also what the check on T below
    // relies on.
    EXPECT_EQ(tree.findMin(single), single);

    insertAll(tree, lettersOf("FTAHZ"));
    // M(F(A, H), T(-, Z))
    EXPECT_EQ(tree.height(tree.top()), 3);
    EXPECT_EQ(keyAt(tree.findMin(tree.top())), "A");
    EXPECT_EQ(tree.findMin(tree.top()->right), tree.top()->right) << "T has no left child";
    EXPECT_EQ(keyAt(tree.findMin(tree.top()->left->right)), "H");
    EXPECT_EQ(tree.height(tree.top()->right), 2);
    EXPECT_EQ(tree.height(tree.top()->right->right), 1);
    // The left side is one level deeper after this.
    tree.insert(makeEntry("B"));
    // B goes left at M and F, then right at A, so the longest path is M, F, A, B with four nodes.
    // Seen from F it has three.
    EXPECT_EQ(tree.height(tree.top()), 4);
    EXPECT_EQ(tree.height(tree.top()->left), 3);
}

}  // namespace
