// EntryTree::insertAll against one-by-one insertion: for any sequence of
// entries with distinct keys both must build the same tree; a sequence that
// repeats a key is refused whole, with the repeat whose second entry comes
// first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <numeric>
#include <optional>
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

// `sequence` without the entries whose key came before, and the first of
// them with the entry it repeats: what insertAll() must refuse it with.
struct Repeats {
    std::vector<ExtPersonType> distinct;
    std::optional<EntrySource::Repeat> first;
};

Repeats repeatsOf(const std::vector<ExtPersonType>& sequence) {
    Repeats repeats;
    std::map<std::string, std::size_t> firstWithKey;
    for (std::size_t at = 0; at < sequence.size(); ++at) {
        const auto [earlier, isNew] = firstWithKey.emplace(sequence[at].getNameKey(), at);
        if (isNew) {
            repeats.distinct.push_back(sequence[at]);
        } else if (!repeats.first) {
            repeats.first = EntrySource::Repeat{earlier->second, at};
        }
    }
    return repeats;
}

// Builds the tree of `sequence` both ways, on top of `before` inserted one
// by one into each tree first, and expects them to agree in every view. A
// sequence that repeats a key must be refused, the tree left as it was,
// and its entries without the repeats must build the same tree both ways.
void expectSameTree(const std::vector<ExtPersonType>& sequence,
                    const std::vector<ExtPersonType>& before = {}) {
    TestTree oneByOne;
    TestTree bulk;
    for (const ExtPersonType& entry : before) {
        oneByOne.insert(entry);
        bulk.insert(entry);
    }
    const Repeats repeats = repeatsOf(sequence);
    if (repeats.first) {
        const std::string held = bulk.records();
        EXPECT_EQ(bulk.insertAll(MadeEntries(sequence)), repeats.first);
        EXPECT_EQ(bulk.records(), held);
    }
    for (const ExtPersonType& entry : repeats.distinct) {
        oneByOne.insert(entry);
    }
    EXPECT_EQ(bulk.insertAll(MadeEntries(repeats.distinct)), std::nullopt);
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
    ASSERT_EQ(tree.insertAll(MadeEntries(entriesOf(keys))), std::nullopt);
    EXPECT_EQ(tree.levels(), 1000) << "reverse order is a chain of left children";
    EXPECT_EQ(tree.top()->right, nullptr);
}

TEST(BulkInsert, RefusesARepeatedKeyWithTheRepeatWhoseSecondEntryComesFirst) {
    const struct {
        std::vector<std::string> keys;
        EntrySource::Repeat repeat;
    } cases[] = {
        {{"M a", "D a", "M a", "R a", "D a", "A a", "M a", "Z a", "A a", "R a", "M b"}, {0, 2}},
        {{"C c", "C c", "C c"}, {0, 1}},
        {{"B b", "A a", "A a", "B b"}, {1, 2}},
        // The key that sorts first repeats last.
        {{"A a", "B b", "B b", "A a"}, {1, 2}},
        {{"A a", "B b", "C c", "C c", "B b", "A a"}, {2, 3}},
        {{"X x", "Y y", "Z z", "Y y", "X x"}, {1, 3}},
        // Equal only past the first 16 bytes, and unequal only there.
        {{"Longername Firstnamea", "Longername Firstnameb", "Longername Firstnamea"}, {0, 2}},
        {{"A a", "a A", "A a"}, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        const std::vector<ExtPersonType> entries = entriesOf(c.keys);
        TestTree empty;
        EXPECT_EQ(empty.insertAll(MadeEntries(entries)), c.repeat);
        EXPECT_EQ(empty.top(), nullptr);

        // Into a tree that holds entries, nothing either.
        TestTree holding;
        const std::vector<ExtPersonType> before = entriesOf({"M a", "Q q"}, "old");
        for (const ExtPersonType& entry : before) {
            holding.insert(entry);
        }
        const std::string held = holding.records();
        EXPECT_EQ(holding.insertAll(MadeEntries(entries)), c.repeat);
        EXPECT_EQ(holding.records(), held);
    }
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
    EXPECT_EQ(tree.insertAll(MadeEntries(entriesOf({"M a", "A a"}, "new"))), std::nullopt);
    EXPECT_EQ(testing_support::lastNamesOf(tree.breadthFirst()),
              (std::vector<std::string>{"M", "D", "T", "A"}));
    EXPECT_EQ(tree.byLastName("M"), testing_support::blockOf(before[0]));
}

TEST(BulkInsert, AnEmptySourceLeavesTheTreeEmpty) {
    TestTree tree;
    EXPECT_EQ(tree.insertAll(MadeEntries({})), std::nullopt);
    EXPECT_EQ(tree.top(), nullptr);
    const std::vector<ExtPersonType> entries = entriesOf({"B b", "A a", "C c"});
    EXPECT_EQ(tree.insertAll(MadeEntries(entries)), std::nullopt);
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
    EXPECT_THROW((void)tree.insertAll(failing), std::bad_alloc);
    EXPECT_EQ(tree.top(), nullptr);
    EXPECT_EQ(tree.insertAll(MadeEntries(entries)), std::nullopt);
    EXPECT_EQ(tree.levels(), 20);
}

}  // namespace
