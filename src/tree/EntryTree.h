// The entries as an unbalanced binary search tree ordered by name key
// (PersonType.h): insertion, deletion by name, the five listings and the
// save's records. No two entries share a key: inserting a stored key drops the
// new entry. Never rebalanced, the shape follows the order of insertions. A
// listing writes each entry it selects as its toString() and two newlines,
// nothing else (nothing at all for no match), in large pieces; then it flushes.
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_TREE_ENTRYTREE_H
#define ADDRESSBOOK_TREE_ENTRYTREE_H

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/ExtPersonType.h"
#include "tree/EntrySource.h"
#include "tree/TreeBase.h"

namespace addressbook {
class EntryTree : public TreeBase {
public:
    void insert(ExtPersonType entry) { root = insert(root, std::move(entry)); }
    // Deletes the entry of that name, if any: a node with two children takes
    // its in-order successor's entry, and the successor's node is freed.
    void remove(std::string firstName, std::string lastName) {
        root = remove(root, std::move(lastName.append(1, ' ').append(firstName)));
    }

    // Whether an entry of that name is stored.
    bool contains(const std::string& firstName, const std::string& lastName) const;

    // In key order; level by level, each left to right; in key order those
    // whose last name, birth month or status equals the argument exactly.
    void printDepthFirst(std::ostream& out = std::cout) const { printDepthFirst(root, out); }
    void printBreadthFirst(std::ostream& out = std::cout) const;
    void printByLastName(std::string lastName, std::ostream& out = std::cout) const {
        printByLastName(root, lastName, out);
    }
    void printByMonth(std::int32_t month, std::ostream& out = std::cout) const {
        printByMonth(root, month, out);
    }
    void printByStatus(std::string status, std::ostream& out = std::cout) const {
        printByStatus(root, status, out);
    }

    // Every entry's print(), in pre-order: inserting them in turn rebuilds this tree.
    void writeRecords(std::ostream& out) const { writeSubtree(root, out); }

    // Completions for the console: the distinct values stored now that start
    // with `prefix`, in byte order; first names only under exactly `lastName`.
    std::vector<std::string> lastNamesStartingWith(std::string_view prefix) const;
    std::vector<std::string> statusesStartingWith(std::string_view prefix) const;
    std::vector<std::string> citiesStartingWith(std::string_view prefix) const;
    std::vector<std::string> statesStartingWith(std::string_view prefix) const;
    std::vector<std::string> firstNamesStartingWith(const std::string& lastName,
                                                    std::string_view prefix) const;

    // The tree that insert() of each entry of `source` in turn gives, at
    // O(n log n) in any order, when no two entries of the source share a key.
    // When some do, nothing is inserted, and of their repeats the one whose
    // second entry comes first in the sequence is returned. Into an empty
    // tree a bad_alloc leaves it empty; otherwise the entries inserted before
    // a failure stay.
    [[nodiscard]] std::optional<EntrySource::Repeat> insertAll(const EntrySource& source);

protected:
    static void writeSubtree(const TreeNode* node, std::ostream& out);

    // Each returns the subtree's new top, for the link the caller came down.
    TreeNode* insert(TreeNode* node, ExtPersonType entry);
    TreeNode* remove(TreeNode* node, std::string key);

    void printDepthFirst(const TreeNode* node, std::ostream& out) const;
    void printByLastName(const TreeNode* node, const std::string& lastName,
                         std::ostream& out) const;
    void printByMonth(const TreeNode* node, std::int32_t month, std::ostream& out) const;
    void printByStatus(const TreeNode* node, const std::string& status, std::ostream& out) const;
    // The nodes `level` levels down from `node` (1 is `node`), left to right.
    void printLevel(const TreeNode* node, int level, std::ostream& out) const;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_ENTRYTREE_H
