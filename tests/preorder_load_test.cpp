// The two-reading load (loadInPreorder, EntryTree::PreorderBuild) against
// the one-pass load: the same tree from the same bytes, nothing built from
// two readings that disagree, and block nodes that can be removed and
// freed alongside heap nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/AddressBook.h"
#include "records/ExtPersonType.h"
#include "storage/PreorderLoad.h"
#include "storage/RecordReader.h"
#include "test_support.h"
#include "tree/BulkInsert.h"

namespace {

using testing_support::makeEntry;
using testing_support::TestTree;

void loadOnePass(TestTree& tree, const std::string& file) {
    std::stringbuf source(file);
    RecordReader records(source);
    EntryTree::BulkInsert entries(tree);
    while (std::optional<ExtPersonType> entry = records.next()) {
        entries.add(std::move(*entry));
    }
}

void expectSameTree(const TestTree& loaded, const TestTree& expected) {
    EXPECT_EQ(loaded.records(), expected.records());
    EXPECT_EQ(loaded.depthFirst(), expected.depthFirst());
    EXPECT_EQ(loaded.breadthFirst(), expected.breadthFirst());
}

// A data file of entries for the given last names, in that order; the
// status numbers them, so of two equal keys the kept one can be told.
// stem followed by the number, built by appending (GCC 12 warns wrongly on
// a literal + std::string).
std::string numbered(const char* stem, int number) {
    std::string name(stem);
    name += std::to_string(number);
    return name;
}

std::string fileOf(const std::vector<std::string>& lastNames) {
    std::ostringstream out;
    for (std::size_t i = 0; i < lastNames.size(); ++i) {
        ExtPersonType entry = makeEntry(lastNames[i]);
        entry.setStatus(numbered("n", static_cast<int>(i)));
        entry.print(out);
    }
    return out.str();
}

std::vector<std::string> shuffledNames(int count, unsigned seed, int distinct) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(numbered("K", i % distinct));
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(seed));
    return names;
}

const std::string kRecord = "Ann Lee\n1 2 1990\ns\nc\nst\nz\np\nq\n";

TEST(PreorderLoad, BuildsTheOnePassTree) {
    std::vector<std::string> chain;
    for (int i = 0; i < 3000; ++i) {
        chain.push_back(numbered("C", 100000 + i));
    }
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"a lone line end", "\n"},
        {"one record", kRecord},
        {"random order with duplicates", fileOf(shuffledNames(500, 3, 300))},
        {"a sorted chain", fileOf(chain)},
        {"stops at an empty name line", kRecord + "\n" + "Bob Ray\n"},
        {"a record cut short", kRecord + "Bob Ray\n3 4"},
        {"names of blanks and of three words", "   \n\n\n\n\n\n\n\nA B C\n" + kRecord},
        {"equal keys from different lines", "Ann  Lee\n" + kRecord.substr(8) + kRecord},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        TestTree expected;
        loadOnePass(expected, file);
        TestTree loaded;
        std::stringbuf source(file);
        EXPECT_TRUE(loadInPreorder(loaded, source, source));
        expectSameTree(loaded, expected);
    }
}

// A second reading that disagrees leaves the tree empty, whatever part of
// the second reading had been placed already.
TEST(PreorderLoad, RefusesReadingsThatDisagree) {
    const std::vector<std::string> names = shuffledNames(200, 5, 150);
    const std::string file = fileOf(names);
    std::vector<std::string> renamedNames = names;
    renamedNames[100] = "J";
    const std::string renamed = fileOf(renamedNames);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a key changed half way", renamed},
        {"one more record", file + kRecord},
        {"one record fewer", fileOf({names.begin(), names.end() - 1})},
        {"nothing", ""},
        {"ended early by an empty line", kRecord + "\n" + file},
    };
    for (const auto& [name, second] : cases) {
        SCOPED_TRACE(name);
        TestTree tree;
        std::stringbuf firstReading(file);
        std::stringbuf secondReading(second);
        EXPECT_FALSE(loadInPreorder(tree, firstReading, secondReading));
        EXPECT_EQ(tree.top(), nullptr);
    }
}

// Only the keys are compared: other fields read the second time are the
// ones kept, as a one-pass load of the second reading keeps them.
TEST(PreorderLoad, TakesTheFieldsOfTheSecondReading) {
    const std::string second = "Ann Lee\n1 2 1990\ns\nc\nst\nz\n555-0000\nq\n";
    TestTree loaded;
    std::stringbuf firstReading(kRecord);
    std::stringbuf secondReading(second);
    EXPECT_TRUE(loadInPreorder(loaded, firstReading, secondReading));
    TestTree expected;
    loadOnePass(expected, second);
    expectSameTree(loaded, expected);
}

class Unrewindable : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;

protected:
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

TEST(PreorderLoad, NeedsAnEmptyTreeAndASecondReading) {
    const std::string file = fileOf({"B", "A", "C"});
    {
        TestTree tree;
        Unrewindable source(file);
        EXPECT_FALSE(loadInPreorder(tree, source, source));
        EXPECT_EQ(tree.top(), nullptr);
    }
    TestTree tree;
    tree.insert(makeEntry("M"));
    std::stringbuf source(file);
    EXPECT_FALSE(loadInPreorder(tree, source, source));
    EXPECT_EQ(tree.breadthFirst(), testing_support::blockOf(makeEntry("M")));
}

// Block nodes removed (leaf, one child, two children, the top), heap nodes
// added among them, everything removed and added again: the tree must
// match a one-pass tree given the same changes, and the sanitizer build
// catches a block node freed as a heap node or any node freed twice.
TEST(PreorderLoad, BlockNodesMixWithHeapNodes) {
    const std::vector<std::string> names = shuffledNames(120, 9, 100);
    const std::string file = fileOf(names);
    TestTree loaded;
    std::stringbuf source(file);
    ASSERT_TRUE(loadInPreorder(loaded, source, source));
    TestTree expected;
    loadOnePass(expected, file);

    auto change = [&](auto&& step) {
        step(loaded);
        step(expected);
        expectSameTree(loaded, expected);
    };
    const std::string top = loaded.top()->entry.getLastName();
    for (const std::string& last : {top, names[7], names[50], std::string("absent"), names[99]}) {
        change([&](TestTree& tree) { tree.remove("x", last); });
    }
    for (const char* last : {"K5a", "A", "Z", "K50"}) {
        change([&](TestTree& tree) { tree.insert(makeEntry(last)); });
    }
    for (int i = 0; i < 100; i += 3) {
        change([&](TestTree& tree) { tree.remove("x", numbered("K", i)); });
    }
}

TEST(PreorderLoad, RemovingEveryBlockNodeThenAddingAgain) {
    const std::string file = fileOf(shuffledNames(50, 11, 50));
    TestTree tree;
    std::stringbuf source(file);
    ASSERT_TRUE(loadInPreorder(tree, source, source));
    tree.insert(makeEntry("H"));
    for (int i = 0; i < 50; ++i) {
        tree.remove("x", numbered("K", i));
    }
    EXPECT_EQ(tree.depthFirst(), testing_support::blockOf(makeEntry("H")));
    // The block is gone with its last entry; a new load may take another.
    tree.remove("x", "H");
    ASSERT_EQ(tree.top(), nullptr);
    std::stringbuf again(file);
    EXPECT_TRUE(loadInPreorder(tree, again, again));
    TestTree expected;
    loadOnePass(expected, file);
    expectSameTree(tree, expected);
}

}  // namespace
