// Helpers for the tests of the entry tree: a tree that shows its protected
// parts and its listings as text, and trees filled from lists of keys.
#ifndef ADDRESSBOOK_TESTS_TREE_TREE_SUPPORT_H
#define ADDRESSBOOK_TESTS_TREE_TREE_SUPPORT_H

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "records/PersonType.h"
#include "test_support.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"
#include "tree/TreeWalk.h"

namespace testing_support {

// Writes the data-file records of the subtree under `node` in pre-order, as
// a save does: with the keys, they fix the tree's shape.
inline void writeRecordsOf(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        const PersonType& person = each.entry;
        person.print(out);
    });
}

// An entry tree that shows its root and its protected steps to the tests.
class TestTree : public EntryTree {
public:
    TreeNode* top() const { return root; }

    // The data-file records in pre-order: with the keys, they fix the shape.
    std::string records() const {
        std::ostringstream out;
        writeRecordsOf(root, out);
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
