// Micro-benchmarks of the address book's phases on generated books:
// reading the data file, building the tree (in bulk and one entry at a
// time), the listings, writing the records, saving, and freeing the tree.
//
// Every benchmark takes two arguments, the book's order (0 random,
// 1 sorted, 2 reverse; also shown as the label) and its number of entries.
// Listings and record writing go to a stream that discards what it gets.
// Data files live in a temporary directory removed at exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book_data.h"
#include "console/AddressBook.h"
#include "fixtures.h"
#include "storage/DataFileRecords.h"
#include "tree/EntryTree.h"
#include "tree/TreeWalk.h"

using namespace addressbook;

namespace {

using bookdata::Order;
namespace fs = std::filesystem;

constexpr std::uint64_t kSeed = 1;

Order orderOf(const benchmark::State& state) { return static_cast<Order>(state.range(0)); }
std::size_t sizeOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(1));
}

using fixtures::NullBuf;
using fixtures::TempDir;

// The temporary directory, removed with everything in it at exit.
TempDir& tempDir() {
    static TempDir dir("addressbook-bench-");
    return dir;
}

std::string bookName(std::size_t n, Order order) {
    return std::string(bookdata::orderName(order)) + "-" + std::to_string(n);
}

// The data file text of each book asked for, generated once.
const std::string& dataText(std::size_t n, Order order) {
    static std::map<std::pair<std::size_t, Order>, std::string> texts;
    auto [it, added] = texts.try_emplace({n, order});
    if (added) {
        it->second = bookdata::dataFile(n, order, kSeed);
    }
    return it->second;
}

// Writes the book's data file as `prefix`-order-n.txt and returns its path.
std::string writeDataFile(std::size_t n, Order order, const std::string& prefix) {
    const fs::path path = tempDir().path() / (prefix + "-" + bookName(n, order) + ".txt");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        const std::string& text = dataText(n, order);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    return path.string();
}

std::istringstream& nullInput() {
    static std::istringstream in;
    return in;
}

std::ostream& nullOutput() {
    static NullBuf buffer;
    static std::ostream out(&buffer);
    return out;
}

// An address book with its tree's top in reach.
class BenchBook : public AddressBook {
public:
    explicit BenchBook(std::string dataPath)
        : AddressBook(nullInput(), nullOutput(), std::move(dataPath)) {}
    const TreeNode* top() const { return root; }
};

class BenchTree : public EntryTree {
public:
    const TreeNode* top() const { return root; }
    TreeNode* mutableTop() { return root; }
    void setTop(TreeNode* top) { root = top; }
};

// One loaded book at a time, kept across the benchmarks that only read it.
// Its data file is a private copy, which the save benchmark overwrites.
BenchBook& loadedBook(std::size_t n, Order order) {
    static std::unique_ptr<BenchBook> book;
    static std::pair<std::size_t, Order> key{};
    if (!book || key != std::pair{n, order}) {
        book.reset();
        book = std::make_unique<BenchBook>(writeDataFile(n, order, "book"));
        book->load();
        key = {n, order};
    }
    return *book;
}

// The entries of one book at a time, in the book's order.
const std::vector<ExtPersonType>& bookEntries(std::size_t n, Order order) {
    static std::vector<ExtPersonType> entries;
    static std::pair<std::size_t, Order> key{};
    if (entries.size() != n || key != std::pair{n, order}) {
        entries = bookdata::entries(n, order, kSeed);
        key = {n, order};
    }
    return entries;
}

void finishCounters(benchmark::State& state, std::uint64_t bytes) {
    state.SetLabel(bookdata::orderName(orderOf(state)));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sizeOf(state)));
    if (bytes != 0) {
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    }
}

// ---- Reading and building

// DataFileRecords alone: the records of the data file found and each filled
// into an entry that is dropped.
void BM_ReadRecords(benchmark::State& state) {
    const std::string& text = dataText(sizeOf(state), orderOf(state));
    for (auto _ : state) {
        const DataFileRecords records(text);
        std::size_t count = 0;
        for (const EntrySource::Place place : records.places()) {
            ExtPersonType entry;
            records.fill(place, entry);
            benchmark::DoNotOptimize(entry);
            ++count;
        }
        if (count != sizeOf(state)) {
            state.SkipWithError("wrong record count");
        }
    }
    finishCounters(state, state.iterations() * text.size());
}

// DataFileRecords and insertAll over the text in memory: load() without the
// file. Freeing the tree is not timed.
void BM_LoadFromMemory(benchmark::State& state) {
    const std::string& text = dataText(sizeOf(state), orderOf(state));
    for (auto _ : state) {
        auto tree = std::make_unique<BenchTree>();
        if (tree->insertAll(DataFileRecords(text))) {
            state.SkipWithError("a name key repeated");
        }
        benchmark::DoNotOptimize(tree->top());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    finishCounters(state, state.iterations() * text.size());
}

// AddressBook::load() on the data file. Freeing the book is not timed.
void BM_LoadFile(benchmark::State& state) {
    const std::string path = writeDataFile(sizeOf(state), orderOf(state), "load");
    for (auto _ : state) {
        auto book = std::make_unique<BenchBook>(path);
        book->load();
        benchmark::DoNotOptimize(book->top());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
    finishCounters(state, state.iterations() * dataText(sizeOf(state), orderOf(state)).size());
}

// EntryTree::insert() one entry at a time (each copied in, as the menu's
// EntryTree::insert() one entry at a time (each copied in, as the menu's
// "Add New Entry" does).
void BM_InsertOneByOne(benchmark::State& state) {
    const std::vector<ExtPersonType>& entries = bookEntries(sizeOf(state), orderOf(state));
    for (auto _ : state) {
        auto tree = std::make_unique<BenchTree>();
        for (const ExtPersonType& entry : entries) {
            tree->insert(entry);
        }
        benchmark::DoNotOptimize(tree->top());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    finishCounters(state, 0);
}

// Freeing a whole book (the program's exit).
void BM_Destroy(benchmark::State& state) {
    const std::string& text = dataText(sizeOf(state), orderOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<BenchTree>();
        if (tree->insertAll(DataFileRecords(text))) {
            state.SkipWithError("a name key repeated");
        }
        state.ResumeTiming();
        tree.reset();
    }
    finishCounters(state, 0);
}

// ---- Listings

template <typename Listing>
void runListing(benchmark::State& state, Listing&& listing) {
    const BenchBook& book = loadedBook(sizeOf(state), orderOf(state));
    NullBuf sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        listing(book, out);
    }
    finishCounters(state, sink.bytes());
}

void BM_PrintDepthFirst(benchmark::State& state) {
    runListing(state, [](const BenchBook& book, std::ostream& out) { book.printDepthFirst(out); });
}

void BM_PrintBreadthFirst(benchmark::State& state) {
    runListing(state,
               [](const BenchBook& book, std::ostream& out) { book.printBreadthFirst(out); });
}

void BM_PrintByLastName(benchmark::State& state) {
    // A last name that is in the book (generated last names are unique, so
    // this lists one entry after a walk over all of them).
    const std::string lastName = bookdata::BookGenerator(sizeOf(state), kSeed).lastName(0);
    runListing(state, [&lastName](const BenchBook& book, std::ostream& out) {
        book.printByLastName(lastName, out);
    });
}

void BM_PrintByMonth(benchmark::State& state) {
    runListing(state, [](const BenchBook& book, std::ostream& out) { book.printByMonth(7, out); });
}

// ---- Writing and saving

// EntryTree::writeRecords() over the whole book into a discarding stream.
void BM_WriteSubtree(benchmark::State& state) {
    const BenchBook& book = loadedBook(sizeOf(state), orderOf(state));
    NullBuf sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        book.writeRecords(out);
    }
    finishCounters(state, sink.bytes());
}

// AddressBook::save() to the temporary directory: writing, fsync of the
// file and the directory, and the rename.
void BM_Save(benchmark::State& state) {
    BenchBook& book = loadedBook(sizeOf(state), orderOf(state));
    for (auto _ : state) {
        if (!book.save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    finishCounters(state, state.iterations() * dataText(sizeOf(state), orderOf(state)).size());
}

// ---- What if: where the nodes lie in memory
//
// The same tree (the shape a random-order book gives), with its nodes in
// three placements, to show how much of the walks' cost is cache misses:
//   0 as loaded      nodes made in pre-order, as the load makes them
//                    (EntryTree::insertAll): a walk in key order jumps
//                    between the left and right subtrees
//   1 moved in place the entries moved among the same nodes so that node
//                    addresses ascend with the name key (the street text,
//                    allocated separately, stays where it was)
//   2 fresh          every node (and its street text) allocated anew in
//                    name-key order
// The program does not do 1 or 2; these only measure what they would gain.

enum class Placement { AsLoaded = 0, InPlace = 1, Fresh = 2 };

const char* placementName(Placement placement) {
    switch (placement) {
        case Placement::AsLoaded:
            return "random, as loaded";
        case Placement::InPlace:
            return "random, moved in place";
        case Placement::Fresh:
            return "random, fresh in key order";
    }
    return "?";
}

std::unique_ptr<BenchTree> loadTree(const std::string& text) {
    auto tree = std::make_unique<BenchTree>();
    if (tree->insertAll(DataFileRecords(text))) {
        throw std::runtime_error("a name key repeated in the generated book");
    }
    return tree;
}

std::vector<TreeNode*> nodesInKeyOrder(BenchTree& tree) {
    std::vector<TreeNode*> nodes;
    walkInOrder(tree.top(),
                [&nodes](const TreeNode& node) { nodes.push_back(const_cast<TreeNode*>(&node)); });
    return nodes;
}

// Moves the entries so that the k-th lowest node address holds the k-th
// key, and relinks the nodes to keep the tree's shape.
void placeInKeyOrder(BenchTree& tree) {
    const std::vector<TreeNode*> byKey = nodesInKeyOrder(tree);
    std::vector<TreeNode*> byAddress = byKey;
    std::sort(byAddress.begin(), byAddress.end(), std::less<TreeNode*>());
    std::unordered_map<const TreeNode*, TreeNode*> moved;  // old holder -> new holder
    moved.reserve(byKey.size());
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        moved.emplace(byKey[k], byAddress[k]);
    }
    const auto target = [&moved](const TreeNode* node) -> TreeNode* {
        return node == nullptr ? nullptr : moved.at(node);
    };
    std::vector<std::pair<TreeNode*, TreeNode*>> links(byKey.size());
    std::vector<ExtPersonType> entries;
    entries.reserve(byKey.size());
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        links[k] = {target(byKey[k]->left), target(byKey[k]->right)};
        entries.push_back(std::move(byKey[k]->entry));
    }
    TreeNode* const newTop = target(tree.top());
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        byAddress[k]->entry = std::move(entries[k]);
        byAddress[k]->left = links[k].first;
        byAddress[k]->right = links[k].second;
    }
    tree.setTop(newTop);
}

// A copy of `tree` whose nodes are allocated in name-key order.
std::unique_ptr<BenchTree> freshInKeyOrder(BenchTree& tree) {
    const std::vector<TreeNode*> byKey = nodesInKeyOrder(tree);
    std::unordered_map<const TreeNode*, TreeNode*> copies;
    copies.reserve(byKey.size());
    for (TreeNode* node : byKey) {
        copies.emplace(node, new TreeNode(ExtPersonType(node->entry)));
    }
    const auto copyOf = [&copies](const TreeNode* node) -> TreeNode* {
        return node == nullptr ? nullptr : copies.at(node);
    };
    for (TreeNode* node : byKey) {
        TreeNode* copy = copies.at(node);
        copy->left = copyOf(node->left);
        copy->right = copyOf(node->right);
    }
    auto result = std::make_unique<BenchTree>();
    result->setTop(copyOf(tree.top()));
    return result;
}

std::unique_ptr<BenchTree> placedTree(std::size_t n, Placement placement) {
    std::unique_ptr<BenchTree> tree = loadTree(dataText(n, Order::Random));
    switch (placement) {
        case Placement::AsLoaded:
            break;
        case Placement::InPlace:
            placeInKeyOrder(*tree);
            break;
        case Placement::Fresh:
            tree = freshInKeyOrder(*tree);
            break;
    }
    return tree;
}

const BenchTree& cachedPlacedTree(std::size_t n, Placement placement) {
    static std::unique_ptr<BenchTree> tree;
    static std::pair<std::size_t, Placement> key{};
    if (!tree || key != std::pair{n, placement}) {
        tree.reset();
        tree = placedTree(n, placement);
        key = {n, placement};
    }
    return *tree;
}

template <typename Walk>
void runPlaced(benchmark::State& state, Walk&& walk) {
    const auto placement = static_cast<Placement>(state.range(0));
    const BenchTree& tree = cachedPlacedTree(sizeOf(state), placement);
    NullBuf sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        walk(tree, out);
    }
    state.SetLabel(placementName(placement));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sizeOf(state)));
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes()));
}

void BM_Placed_PrintDepthFirst(benchmark::State& state) {
    runPlaced(state, [](const BenchTree& tree, std::ostream& out) { tree.printDepthFirst(out); });
}

void BM_Placed_PrintBreadthFirst(benchmark::State& state) {
    runPlaced(state, [](const BenchTree& tree, std::ostream& out) { tree.printBreadthFirst(out); });
}

void BM_Placed_WriteSubtree(benchmark::State& state) {
    runPlaced(state, [](const BenchTree& tree, std::ostream& out) { tree.writeRecords(out); });
}

void BM_Placed_Destroy(benchmark::State& state) {
    const auto placement = static_cast<Placement>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchTree> tree = placedTree(sizeOf(state), placement);
        state.ResumeTiming();
        tree.reset();
    }
    state.SetLabel(placementName(placement));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sizeOf(state)));
}

// The cost of placement 1 itself, were the load to do it once the nodes
// are linked.
void BM_Placed_MoveInPlace(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<BenchTree> tree = loadTree(dataText(sizeOf(state), Order::Random));
        state.ResumeTiming();
        placeInKeyOrder(*tree);
        benchmark::DoNotOptimize(tree->top());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetLabel("random, this bench's unoptimised version");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sizeOf(state)));
}

// ---- Registration

constexpr std::int64_t kRandom = static_cast<std::int64_t>(Order::Random);
constexpr std::int64_t kSorted = static_cast<std::int64_t>(Order::Sorted);
constexpr std::int64_t kReverse = static_cast<std::int64_t>(Order::Reverse);

void allOrdersAllSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"order", "n"})
        ->ArgsProduct({{kRandom, kSorted, kReverse}, {10'000, 100'000, 1'000'000}})
        ->Unit(benchmark::kMillisecond);
}

void insertSizes(benchmark::internal::Benchmark* b) {
    // One by one, sorted and reverse books build a chain: quadratic, so
    // only the smallest size.
    b->ArgNames({"order", "n"})
        ->Args({kRandom, 10'000})
        ->Args({kRandom, 100'000})
        ->Args({kSorted, 10'000})
        ->Args({kReverse, 10'000})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadRecords)->Apply(allOrdersAllSizes);
BENCHMARK(BM_LoadFromMemory)->Apply(allOrdersAllSizes);
BENCHMARK(BM_LoadFile)->Apply(allOrdersAllSizes);
BENCHMARK(BM_InsertOneByOne)->Apply(insertSizes);
BENCHMARK(BM_Destroy)->Apply(allOrdersAllSizes);
BENCHMARK(BM_PrintDepthFirst)->Apply(allOrdersAllSizes);
BENCHMARK(BM_PrintBreadthFirst)->Apply(allOrdersAllSizes);
BENCHMARK(BM_PrintByLastName)->Apply(allOrdersAllSizes);
BENCHMARK(BM_PrintByMonth)->Apply(allOrdersAllSizes);
BENCHMARK(BM_WriteSubtree)->Apply(allOrdersAllSizes);
BENCHMARK(BM_Save)->Apply(allOrdersAllSizes);

void placementSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"placement", "n"})
        ->ArgsProduct({{0, 1, 2}, {100'000, 1'000'000}})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Placed_PrintDepthFirst)->Apply(placementSizes);
BENCHMARK(BM_Placed_PrintBreadthFirst)->Apply(placementSizes);
BENCHMARK(BM_Placed_WriteSubtree)->Apply(placementSizes);
BENCHMARK(BM_Placed_Destroy)->Apply(placementSizes);
BENCHMARK(BM_Placed_MoveInPlace)
    ->ArgNames({"placement", "n"})
    ->Args({1, 100'000})
    ->Args({1, 1'000'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
