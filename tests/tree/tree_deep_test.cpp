// A book added in name order is a chain as deep as the book is long. These
// tests build chains of a million entries, run every listing, the writer
// and deletions over them, and destroy them, all of which must work at that
// depth. They check results only; the time taken is printed for the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "records/ExtPersonType.h"
#include "test_support.h"
#include "tree/TreeNode.h"
#include "tree/tree_support.h"

using namespace addressbook;

namespace {

using testing_support::CountingBuffer;
using testing_support::TestTree;

constexpr int kChain = 1000000;
constexpr int kInsertChain = 6000;

// The first name of entry `i`: seven digits, so that name order is number
// order. Every field is short enough to be held without a heap block.
std::string numberOf(int i) {
    std::string digits = std::to_string(i);
    return std::string(7 - digits.size(), '0') + digits;
}

// Entry `i` of a chain. Months 10, 11 and 12 in turn keep every block the
// same size.
ExtPersonType chainEntry(int i) {
    fixtures::Entry e = fixtures::person(numberOf(i), "Chain", 10 + i % 3, "deep");
    e.street = "1 Deep Rd";
    e.city = "Depth";
    e.state = "DP";
    e.zip = "00001";
    e.day = 1;
    e.year = 2000;
    e.phone = "555-0000";
    return fixtures::entryOf(std::move(e));
}

// What a listing wrote: how many entry blocks, and the first and last.
struct Listed {
    std::uint64_t blocks;
    std::string first;
    std::string last;
};

const std::size_t kBlockSize = chainEntry(0).toString().size() + 2;
const std::size_t kRecordSize = [] {
    std::ostringstream out;
    chainEntry(0).print(out);
    return out.str().size();
}();

// Runs `list` into a counting stream; every block must have the size of a
// chain entry's block and six line ends.
template <typename List>
Listed countListing(List&& list) {
    CountingBuffer counter(kBlockSize);
    std::ostream out(&counter);
    list(out);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(counter.bytes() % kBlockSize, 0U);
    const std::uint64_t blocks = counter.bytes() / kBlockSize;
    EXPECT_EQ(counter.lineFeeds(), 6 * blocks);
    if (blocks == 0) {
        return {0, "", ""};
    }
    const std::string head = counter.head();
    const std::string tail = counter.tail();
    return {blocks, head.substr(0, head.find('\n')), tail.substr(0, tail.find('\n'))};
}

void expectListed(const Listed& listed, std::uint64_t blocks, int first, int last,
                  const char* what) {
    EXPECT_EQ(listed.blocks, blocks) << what;
    EXPECT_EQ(listed.first, "Chain, " + numberOf(first)) << what;
    EXPECT_EQ(listed.last, "Chain, " + numberOf(last)) << what;
}

class Stopwatch {
public:
    explicit Stopwatch(std::string what)
        : what_(std::move(what)), start_(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start_;
        std::cout << "[ time ] " << what_ << ": " << taken.count() << " s" << std::endl;
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    std::string what_;
    std::chrono::steady_clock::time_point start_;
};

// The entries 0 to count - 1, added in ascending order (a chain of right
// children) or descending order (a chain of left children).
void buildChain(TestTree& tree, int count, bool ascending) {
    const testing_support::MadeEntries chain(static_cast<std::size_t>(count),
                                             [count, ascending](std::size_t i) {
                                                 const int n = static_cast<int>(i);
                                                 return chainEntry(ascending ? n : count - 1 - n);
                                             });
    EXPECT_EQ(tree.insertAll(chain), std::nullopt);
}

TEST(TreeDeepChain, MillionEntriesInNameOrder) {
    const Stopwatch whole("right chain of a million entries, whole test");
    {
        auto tree = std::make_unique<TestTree>();
        {
            const Stopwatch step("build by insertAll");
            buildChain(*tree, kChain, true);
        }
        ASSERT_EQ(tree->levels(), kChain);
        EXPECT_EQ(tree->findMin(tree->top()), tree->top());
        EXPECT_EQ(tree->top()->left, nullptr);

        {
            const Stopwatch step("five listings, one level and the writer");
            expectListed(countListing([&](std::ostream& o) { tree->printDepthFirst(o); }), kChain,
                         0, kChain - 1, "depth first");
            expectListed(countListing([&](std::ostream& o) { tree->printBreadthFirst(o); }), kChain,
                         0, kChain - 1, "breadth first");
            expectListed(countListing([&](std::ostream& o) { tree->printByLastName("Chain", o); }),
                         kChain, 0, kChain - 1, "by last name");
            expectListed(countListing([&](std::ostream& o) { tree->printByMonth(11, o); }),
                         kChain / 3, 1, kChain - 3, "by month");
            expectListed(countListing([&](std::ostream& o) { tree->printByStatus("deep", o); }),
                         kChain, 0, kChain - 1, "by status");
            EXPECT_EQ(countListing([&](std::ostream& o) { tree->printByStatus("Deep", o); }).blocks,
                      0U);
            expectListed(
                countListing([&](std::ostream& o) { tree->printLevel(tree->top(), kChain, o); }), 1,
                kChain - 1, kChain - 1, "deepest level");

            CountingBuffer counter(kRecordSize);
            std::ostream out(&counter);
            tree->writeRecords(out);
            EXPECT_EQ(counter.bytes(), std::uint64_t{kRecordSize} * kChain);
            EXPECT_EQ(counter.lineFeeds(), std::uint64_t{8} * kChain);
            EXPECT_EQ(counter.head().substr(0, 14), numberOf(0) + " Chain\n");
            EXPECT_EQ(counter.tail().substr(0, 14), numberOf(kChain - 1) + " Chain\n");
        }

        {
            // Each of these walks the whole chain, as a loop.
            const Stopwatch step("insertions and deletions at the bottom, the top and between");
            tree->insert(chainEntry(kChain));
            EXPECT_EQ(tree->levels(), kChain + 1);
            ExtPersonType again = chainEntry(kChain);
            again.setStatus("dropped");
            tree->insert(again);
            EXPECT_EQ(tree->levels(), kChain + 1);
            EXPECT_EQ(
                countListing([&](std::ostream& o) { tree->printByStatus("dropped", o); }).blocks,
                0U);
            tree->remove(numberOf(kChain), "Chain");
            EXPECT_EQ(tree->levels(), kChain);

            tree->remove(numberOf(kChain - 1), "Chain");  // the deepest
            EXPECT_EQ(tree->levels(), kChain - 1);
            tree->remove(numberOf(0), "Chain");  // the root
            EXPECT_EQ(tree->top()->entry.getFirstName(), numberOf(1));
            tree->remove(numberOf(kChain / 2), "Chain");  // one in the middle
            tree->remove(numberOf(kChain / 2), "Chain");  // not there any more
            EXPECT_EQ(tree->levels(), kChain - 3);
            const Listed listed = countListing([&](std::ostream& o) { tree->printDepthFirst(o); });
            expectListed(listed, kChain - 3, 1, kChain - 2, "after deletions");
            EXPECT_EQ(
                countListing([&](std::ostream& o) { tree->printByLastName("Chain", o); }).blocks,
                std::uint64_t{kChain - 3});
        }

        const Stopwatch step("destroy");
        tree.reset();
    }
}

TEST(TreeDeepChain, MillionEntriesInReverseNameOrder) {
    const Stopwatch whole("left chain of a million entries, whole test");
    auto tree = std::make_unique<TestTree>();
    buildChain(*tree, kChain, false);
    ASSERT_EQ(tree->levels(), kChain);
    EXPECT_EQ(tree->top()->right, nullptr);
    EXPECT_EQ(tree->findMin(tree->top())->entry.getFirstName(), numberOf(0));

    expectListed(countListing([&](std::ostream& o) { tree->printDepthFirst(o); }), kChain, 0,
                 kChain - 1, "depth first");
    expectListed(countListing([&](std::ostream& o) { tree->printBreadthFirst(o); }), kChain,
                 kChain - 1, 0, "breadth first");
    expectListed(countListing([&](std::ostream& o) { tree->printByMonth(10, o); }), kChain / 3 + 1,
                 0, kChain - 1, "by month");

    // A new smallest key goes to the bottom of the left chain.
    tree->insert(ExtPersonType("", "Chain", AddressType(), DateType(), "", ""));
    EXPECT_EQ(tree->levels(), kChain + 1);
    tree->remove("", "Chain");
    EXPECT_EQ(tree->levels(), kChain);

    tree->remove(numberOf(0), "Chain");           // the deepest
    tree->remove(numberOf(kChain - 1), "Chain");  // the root
    tree->remove(numberOf(kChain / 2), "Chain");  // one in the middle
    EXPECT_EQ(tree->levels(), kChain - 3);
    expectListed(countListing([&](std::ostream& o) { tree->printBreadthFirst(o); }), kChain - 3,
                 kChain - 2, 1, "after deletions");
    tree.reset();
}

TEST(TreeDeepChain, OneByOneInsertionAtDepth) {
    // Each insertion walks the whole chain, so this one is shorter; it must
    // build the very tree that insertAll builds.
    const Stopwatch whole("one-by-one chains of " + std::to_string(kInsertChain) + " entries");
    for (const bool ascending : {true, false}) {
        TestTree oneByOne;
        for (int n = 0; n < kInsertChain; ++n) {
            oneByOne.insert(chainEntry(ascending ? n : kInsertChain - 1 - n));
        }
        // A second copy of every key, at the bottom of the chain, is dropped.
        oneByOne.insert(chainEntry(ascending ? kInsertChain - 1 : 0));
        oneByOne.insert(chainEntry(ascending ? 0 : kInsertChain - 1));
        TestTree bulk;
        buildChain(bulk, kInsertChain, ascending);
        EXPECT_EQ(oneByOne.levels(), kInsertChain);
        std::ostringstream a;
        std::ostringstream b;
        oneByOne.writeRecords(a);
        bulk.writeRecords(b);
        EXPECT_TRUE(a.str() == b.str()) << (ascending ? "ascending" : "descending");
        EXPECT_EQ(a.str().size(), kRecordSize * kInsertChain);
        EXPECT_TRUE(oneByOne.breadthFirst() == bulk.breadthFirst());
    }
}

}  // namespace

TEST(TreeDeepChain, LeftChainWithRightLeavesIsFreedWhole) {
    // Every node of the left chain also has a right child, so freeing in
    // pre-order keeps one right subtree per level: far more than it keeps
    // at hand. The sanitizers and valgrind see any node freed twice or not
    // at all.
    constexpr int kLevels = 5000;
    constexpr std::uint64_t kEntries = 2ULL * kLevels;
    auto tree = std::make_unique<TestTree>();
    const testing_support::MadeEntries levels(kEntries, [](std::size_t i) {
        // Level by level: the left child, then its right leaf.
        const int level = static_cast<int>(i / 2);
        return chainEntry(2 * (kLevels - level) + static_cast<int>(i % 2));
    });
    ASSERT_EQ(tree->insertAll(levels), std::nullopt);
    EXPECT_EQ(tree->levels(), kLevels + 1);
    expectListed(countListing([&](std::ostream& o) { tree->printDepthFirst(o); }), kEntries, 2,
                 2 * kLevels + 1, "left chain with right leaves");
    tree.reset();
}
