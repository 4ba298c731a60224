// Helpers for the tests of the entry tree: a tree that shows its protected
// parts and its listings as text, trees filled from lists of keys, and
// entries made on demand as a bulk insert's source.
#ifndef ADDRESSBOOK_TESTS_TREE_TREE_SUPPORT_H
#define ADDRESSBOOK_TESTS_TREE_TREE_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/PersonType.h"
#include "test_support.h"
#include "tree/EntrySource.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"
#include "tree/TreeWalk.h"

using namespace addressbook;

namespace addressbook {
// For failure messages.
inline void PrintTo(const EntrySource::Repeat& repeat, std::ostream* out) {
    *out << "{first " << repeat.first << ", second " << repeat.second << "}";
}
}  // namespace addressbook

namespace testing_support {

// An entry tree that shows its root and its protected steps to the tests.
class TestTree : public EntryTree {
public:
    TreeNode* top() const { return root; }

    // The data-file records in pre-order: with the keys, they fix the shape.
    std::string records() const {
        std::ostringstream out;
        writeRecords(out);
        return out.str();
    }
    std::string depthFirst() const {
        std::ostringstream out;
        printDepthFirst(out);
        return out.str();
    }
    std::string breadthFirst() const {
        std::ostringstream out;
        printBreadthFirst(out);
        return out.str();
    }
    std::string byLastName(const std::string& lastName) const {
        std::ostringstream out;
        printByLastName(lastName, out);
        return out.str();
    }
    std::string byMonth(std::int32_t month) const {
        std::ostringstream out;
        printByMonth(month, out);
        return out.str();
    }
    std::string byStatus(const std::string& status) const {
        std::ostringstream out;
        printByStatus(status, out);
        return out.str();
    }
    std::string level(const TreeNode* node, int level) const {
        std::ostringstream out;
        printLevel(node, level, out);
        return out.str();
    }
    using EntryTree::printLevel;

    int levels() const { return height(root); }
};

// Inserts one entry per key (made with makeEntry) in the given order.
inline void insertAll(EntryTree& tree, const std::vector<std::string>& lastNames) {
    for (const std::string& last : lastNames) {
        tree.insert(makeEntry(last));
    }
}

// The entries make(0) to make(count - 1) as a bulk insert's source: entry
// i's place is i. Each is made once here for its names and again when it
// is filled, so a long sequence never has to be held whole.
class MadeEntries final : public EntrySource {
public:
    MadeEntries(std::size_t count, std::function<ExtPersonType(std::size_t)> make)
        : make_(std::move(make)) {
        for (std::size_t i = 0; i < count; ++i) {
            const ExtPersonType entry = make_(i);
            places_.push_back(i);
            nameEnds_.push_back(names_.append(entry.getLastName()).size());
            nameEnds_.push_back(names_.append(entry.getFirstName()).size());
        }
    }
    // The entries of `entries`, in their order; `entries` must outlive the
    // source.
    explicit MadeEntries(const std::vector<ExtPersonType>& entries)
        : MadeEntries(entries.size(), [&entries](std::size_t i) { return entries[i]; }) {}

    std::span<const Place> places() const override { return places_; }
    Names names(Place place) const override {
        const std::size_t lastStart = place == 0 ? 0 : nameEnds_[2 * place - 1];
        const std::size_t firstStart = nameEnds_[2 * place];
        const std::string_view all = names_;
        return {all.substr(lastStart, firstStart - lastStart),
                all.substr(firstStart, nameEnds_[2 * place + 1] - firstStart)};
    }
    void fill(Place place, ExtPersonType& entry) const override { entry = make_(place); }
    void prefetch(Place /*place*/) const override {}

private:
    std::function<ExtPersonType(std::size_t)> make_;
    std::vector<Place> places_;
    std::string names_;                  // every last and first name, one after another
    std::vector<std::size_t> nameEnds_;  // where each of them ends in names_
};

// Splits "ABC" into {"A", "B", "C"}: one single-letter key per character.
inline std::vector<std::string> lettersOf(const std::string& letters) {
    std::vector<std::string> keys;
    for (const char letter : letters) {
        keys.emplace_back(1, letter);
    }
    return keys;
}

}  // namespace testing_support

#endif  // ADDRESSBOOK_TESTS_TREE_TREE_SUPPORT_H
