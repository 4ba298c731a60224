// EntryTree::insertAll against one-by-one insertion: for any sequence of
// entries both must build the same tree, down to which of two entries with
// equal keys is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/ExtPersonType.h"
#include "test_support.h"
#include "tree/TreeNode.h"
#include "tree/tree_support.h"

using namespace addressbook;

namespace {

using namespace std::literals;
using testing_support::MadeEntries;
using testing_support::makeEntry;
using testing_support::TestTree;

// Walks both trees side by side; true when every node has the same key and
// the same children present.
::testing::AssertionResult sameShape(const TreeNode* a, const TreeNode* b) {
    std::vector<std::pair<const TreeNode*, const TreeNode*>> pending{{a, b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if ((x == nullptr) != (y == nullptr)) {
            return ::testing::AssertionFailure()
                   << "one tree has a node where the other has none, near "
                   << (x != nullptr ? x->entry.getNameKey() : y->entry.getNameKey());
        }
        if (x == nullptr) {
            continue;
        }
        if (x->entry.getNameKey() != y->entry.getNameKey()) {
            return ::testing::AssertionFailure()
                   << "key " << x->entry.getNameKey() << " against " << y->entry.getNameKey();
        }
        pending.emplace_back(x->left, y->left);
        pending.emplace_back(x->right, y->right);
    }
    return ::testing::AssertionSuccess();
}

// Builds the tree of `sequence` both ways, on top of `before` inserted one
// by one into each tree first, and expects them to agree in every view.
void expectSameTree(const std::vector<ExtPersonType>& sequence,
                    const std::vector<ExtPersonType>& before = {}) {
    TestTree oneByOne;
    TestTree bulk;
    for (const ExtPersonType& entry : before) {
        oneByOne.insert(entry);
        bulk.insert(entry);
    }
    for (const ExtPersonType& entry : sequence) {
        oneByOne.insert(entry);
    }
    bulk.insertAll(MadeEntries(sequence));
    EXPECT_TRUE(sameShape(oneByOne.top(), bulk.top()));
    EXPECT_EQ(bulk.records(), oneByOne.records());
    EXPECT_EQ(bulk.breadthFirst(), oneByOne.breadthFirst());
    EXPECT_EQ(bulk.depthFirst(), oneByOne.depthFirst());
    EXPECT_EQ(bulk.levels(), oneByOne.levels());
}

// Entries for the keys "Last First" given, each split at its first space;
// `tag` goes into the status so that duplicates can be told apart.
std::vector<ExtPersonType> entriesOf(const std::vector<std::string>& keys,
                                     const std::string& tag = "") {
    std::vector<ExtPersonType> entries;
    for (const std::string& key : keys) {
        const std::size_t space = key.find(' ');
        const std::string last = key.substr(0, space);
        const std::string first = space == std::string::npos ? "" : key.substr(space + 1);
        ExtPersonType entry = makeEntry(last, first);
        entry.setStatus(tag + std::to_string(entries.size()));
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> numberedKeys(int count, const std::string& stem) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        keys.push_back(stem + std::string(5 - number.size(), '0') + number + " F");
    }
    return keys;
}

TEST(BulkInsert, RandomOrdersOfManySizes) {
    std::mt19937 random(7);
    for (int size : {1, 2, 3, 4, 5, 8, 17, 64, 300, 2000}) {
        for (int round = 0; round < 5; ++round) {
            std::vector<std::string> keys = numberedKeys(size, "K");
            std::shuffle(keys.begin(), keys.end(), random);
            SCOPED_TRACE("size " + std::to_string(size) + ", round " + std::to_string(round));
            expectSameTree(entriesOf(keys));
        }
    }
}

TEST(BulkInsert, SortedAndReverseSortedChains) {
    std::vector<std::string> keys = numberedKeys(1000, "Chain");
    expectSameTree(entriesOf(keys));
    std::reverse(keys.begin(), keys.end());
    expectSameTree(entriesOf(keys));

    TestTree tree;
    tree.insertAll(MadeEntries(entriesOf(keys)));
    EXPECT_EQ(tree.levels(), 1000) << "reverse order is a chain of left children";
    EXPECT_EQ(tree.top()->right, nullptr);
}

TEST(BulkInsert, KeepsTheFirstOfEqualKeysWithItsFields) {
    const std::vector<std::string> keys = {"M a", "D a", "M a", "R a", "D a", "A a",
                                           "M a", "Z a", "A a", "R a", "M b"};
    const std::vector<ExtPersonType> entries = entriesOf(keys, "seq");
    expectSameTree(entries);

    TestTree tree;
    tree.insertAll(MadeEntries(entries));
    EXPECT_EQ(tree.byStatus("seq0"), testing_support::blockOf(entries[0]));
    EXPECT_EQ(tree.byStatus("seq1"), testing_support::blockOf(entries[1]));
    EXPECT_EQ(tree.byStatus("seq2"), "");
    EXPECT_EQ(tree.byStatus("seq4"), "");
    EXPECT_EQ(tree.byStatus("seq5"), testing_support::blockOf(entries[5]));
    EXPECT_EQ(testing_support::namesOf(tree.depthFirst()).size(), 6U);
}

TEST(BulkInsert, RandomSequencesWithManyDuplicates) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 29);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> keys;
        for (int i = 0; i < 80; ++i) {
            keys.push_back("Dup" + std::to_string(pick(random)) + " x");
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameTree(entriesOf(keys, "r"));
    }
}

TEST(BulkInsert, KeysThatAgreeInTheirFirstEightBytes) {
    // The long common prefix leaves only the bytes after the eighth to
    // order these; short keys, NUL and 0xFF bytes sit around the point where
    // a key runs out.
    std::vector<std::string> keys = {
        "Abercrombie-Fitzgerald Xavier",
        "Abercrombie-Fitzgerald Xaviera",
        "Abercrombie-Fitzgerald Xavie",
        "Abercrombie-Fitzgeralds A",
        "Abercrombie A",
        "Abercrom b",
        "Abercro m",
        "Abercrom",
        "Abercro",
        "Abercrombie-Fitzgerald \xff",
        "Abercrombie-Fitzgerald \x7f",
        "Abercrombie-Fitzgerald \x01",
        "Abercrom\xff"
        "b",
        "Aberc x",
        "Aberc x\0"s,
        "Aberc x\0\0"s,
        "Aberc x\0a"s,
        "Aberc",
        "A",
        "",
    };
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        std::shuffle(keys.begin(), keys.end(), random);
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameTree(entriesOf(keys));
        // And with every key given twice, in a different order the second time.
        std::vector<std::string> twice = keys;
        std::vector<std::string> again = keys;
        std::shuffle(again.begin(), again.end(), random);
        twice.insert(twice.end(), again.begin(), again.end());
        expectSameTree(entriesOf(twice, "t"));
    }
}

TEST(BulkInsert, RandomKeysOfAnyBytes) {
    // Short random keys over bytes on both sides of 0x80, NUL and the space:
    // the first bytes of the keys decide most comparisons, so they must be
    // ordered as unsigned values, and keys that run out early must sort
    // first however their tails are padded.
    const char alphabet[] = {'a', 'A', ' ', '\0', '\x01', '\x7f', '\x80', '\xc3', '\xff'};
    std::mt19937 random(29);
    std::uniform_int_distribution<std::size_t> length(0, 20);
    std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 1);
    for (int round = 0; round < 300; ++round) {
        std::vector<ExtPersonType> entries;
        for (int i = 0; i < 40; ++i) {
            std::string last;
            for (std::size_t size = length(random); size > 0; --size) {
                last.push_back(alphabet[letter(random)]);
            }
            ExtPersonType entry = makeEntry(last, round % 2 == 0 ? "" : "F");
            entry.setStatus(std::to_string(i));
            entries.push_back(entry);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameTree(entries);
    }
}

TEST(BulkInsert, ManyKeysSortedByteByByte) {
    // Enough keys for the sort to split them byte by byte many levels down:
    // stems that share their first 16 bytes or run out before them, bytes
    // above 0x7f, NUL and blanks, empty names, and duplicates.
    const std::vector<std::string> stems = {"",
                                            "A",
                                            "Ab",
                                            "Abercrombie-Fitz",
                                            "Abercrombie-Fitzgerald",
                                            "Abercrombie",
                                            "\xc3\xa9",
                                            "\xff\xff",
                                            "\x80",
                                            "a\0b"s,
                                            "Zz"};
    const char tails[] = {'a', 'A', ' ', '\0', '\x7f', '\x80', '\xff', 'z'};
    std::mt19937 random(41);
    std::uniform_int_distribution<std::size_t> stem(0, stems.size() - 1);
    std::uniform_int_distribution<std::size_t> tailLength(0, 6);
    std::uniform_int_distribution<std::size_t> tail(0, sizeof tails - 1);
    for (int round = 0; round < 3; ++round) {
        std::vector<ExtPersonType> entries;
        for (int i = 0; i < 3000; ++i) {
            std::string last = stems[stem(random)];
            for (std::size_t size = tailLength(random); size > 0; --size) {
                last.push_back(tails[tail(random)]);
            }
            std::string first = i % 3 == 0 ? "" : stems[stem(random)];
            ExtPersonType entry = makeEntry(last, first);
            entry.setStatus(std::to_string(i));
            entries.push_back(entry);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameTree(entries);
    }
}

TEST(BulkInsert, KeysDifferingOnlyFarIn) {
    std::vector<std::string> keys;
    // Past the eighth byte, and past the sixteenth.
    for (const char* tail : {"a", "b", "c", "d", "e", "f", "g", "h", "aa", "ab", "", "z"}) {
        keys.push_back(std::string("Longname ") + tail);
        keys.push_back(std::string("Longername Firstname") + tail);
        keys.push_back(std::string("Longername First") + tail);
    }
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::shuffle(keys.begin(), keys.end(), random);
        expectSameTree(entriesOf(keys));
    }
    std::sort(keys.begin(), keys.end());
    expectSameTree(entriesOf(keys));
}

TEST(BulkInsert, IntoATreeThatHoldsEntries) {
    const std::vector<ExtPersonType> before = entriesOf({"M a", "D a", "T a"}, "old");
    std::vector<std::string> keys = numberedKeys(200, "");
    keys.push_back("M a");  // stored already: dropped, the old entry stays
    keys.push_back("A a");
    std::mt19937 random(13);
    std::shuffle(keys.begin(), keys.end(), random);
    expectSameTree(entriesOf(keys, "new"), before);

    TestTree tree;
    for (const ExtPersonType& entry : before) {
        tree.insert(entry);
    }
    tree.insertAll(MadeEntries(entriesOf({"M a", "A a"}, "new")));
    EXPECT_EQ(testing_support::lastNamesOf(tree.breadthFirst()),
              (std::vector<std::string>{"M", "D", "T", "A"}));
    EXPECT_EQ(tree.byLastName("M"), testing_support::blockOf(before[0]));
}

TEST(BulkInsert, AnEmptySourceLeavesTheTreeEmpty) {
    TestTree tree;
    tree.insertAll(MadeEntries({}));
    EXPECT_EQ(tree.top(), nullptr);
    const std::vector<ExtPersonType> entries = entriesOf({"B b", "A a", "C c"});
    tree.insertAll(MadeEntries(entries));
    EXPECT_EQ(testing_support::lastNamesOf(tree.breadthFirst()),
              (std::vector<std::string>{"B", "A", "C"}));
}

TEST(BulkInsert, RunningOutOfMemoryLeavesTheTreeEmpty) {
    // The source fails on its seventh fill, the tree half built; the nodes
    // made so far are freed (the sanitizers see a leak otherwise).
    const std::vector<ExtPersonType> entries = entriesOf(numberedKeys(20, "K"));
    int made = 0;
    const MadeEntries failing(entries.size(), [&](std::size_t i) {
        if (++made == static_cast<int>(entries.size()) + 7) {
            throw std::bad_alloc();
        }
        return entries[i];
    });
    TestTree tree;
    EXPECT_THROW(tree.insertAll(failing), std::bad_alloc);
    EXPECT_EQ(tree.top(), nullptr);
    tree.insertAll(MadeEntries(entries));
    EXPECT_EQ(tree.levels(), 20);
}

}  // namespace
