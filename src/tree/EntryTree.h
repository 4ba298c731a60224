// The address book's entries as an unbalanced binary search tree ordered by
// name key ("Last First", compared as std::string::compare does), with
// insertion, deletion by name and the five listings.
//
// No two stored entries have equal name keys: inserting an entry whose key
// is stored already drops it silently and leaves the stored entry as it was.
// The tree is never rebalanced, so its shape depends only on the order of
// insertions; every operation is a loop, safe at any depth.
//
// Each listing writes the entry block of every entry it selects to `out`:
// the entry's listing form (toString) and two line ends, so one empty line
// follows every entry. Nothing else is printed: no heading, no count, and
// nothing at all when no entry matches. The blocks are gathered in memory
// and written in large pieces; `out` is flushed once the listing is done.
#ifndef ADDRESSBOOK_TREE_ENTRYTREE_H
#define ADDRESSBOOK_TREE_ENTRYTREE_H

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/ExtPersonType.h"
#include "tree/EntrySource.h"
#include "tree/TreeBase.h"
#include "tree/TreeNode.h"

namespace addressbook {
class EntryTree : public TreeBase {
public:
    // Stores a copy of `entry` at its name-key place, unless its key is
    // stored already.
    void insert(ExtPersonType entry);

    // Deletes the entry whose name key is lastName + " " + firstName, if
    // any. A node with two children takes over its in-order successor's
    // entry, and the successor's old node is the one freed.
    void remove(std::string firstName, std::string lastName);

    // Every entry, in ascending name-key order.
    void printDepthFirst(std::ostream& out = std::cout) const;
    // Every entry, level by level from the root, each level left to right.
    void printBreadthFirst(std::ostream& out = std::cout) const;
    // In name-key order, the entries whose last name, birth month or status
    // equals the argument exactly (whole string, case-sensitive, untrimmed).
    void printByLastName(std::string lastName, std::ostream& out = std::cout) const;
    void printByMonth(std::int32_t month, std::ostream& out = std::cout) const;
    void printByStatus(std::string status, std::ostream& out = std::cout) const;

    // The data file's records of every entry, in pre-order (node, left
    // subtree, right subtree), so that inserting them in that order
    // rebuilds this tree; each written by the entry's own print().
    void writeRecords(std::ostream& out) const { writeSubtree(root, out); }

    // Candidates for completing an answer typed at the console, from the
    // entries stored now: the distinct values that start with `prefix`
    // (byte for byte), in ascending byte order. Each walks the whole tree.
    std::vector<std::string> lastNamesStartingWith(std::string_view prefix) const;
    std::vector<std::string> statusesStartingWith(std::string_view prefix) const;
    std::vector<std::string> citiesStartingWith(std::string_view prefix) const;
    std::vector<std::string> statesStartingWith(std::string_view prefix) const;
    // The first names stored under exactly `lastName`.
    std::vector<std::string> firstNamesStartingWith(const std::string& lastName,
                                                    std::string_view prefix) const;

    // Adds every entry of `source`, giving exactly the tree, and so the
    // listings and the saved file, that insert() of each in turn gives, at
    // O(n log n) cost whatever the order (BulkInsert.cpp says how). Into an
    // empty tree the nodes are made in pre-order, the order the save, the
    // depth-first listing and the freeing walk them in; running out of
    // memory (bad_alloc) then leaves the tree empty again. Into a tree that
    // holds entries already each is simply inserted in turn, and those
    // inserted before a failure stay.
    void insertAll(const EntrySource& source);

protected:
    static void writeSubtree(const TreeNode* node, std::ostream& out);

    // The steps under a subtree top: each returns the subtree's new top,
    // which the caller writes back into the link it came down.
    TreeNode* insert(TreeNode* node, ExtPersonType entry);
    TreeNode* remove(TreeNode* node, std::string key);

    void printDepthFirst(const TreeNode* node, std::ostream& out) const;
    void printByLastName(const TreeNode* node, const std::string& lastName,
                         std::ostream& out) const;
    void printByMonth(const TreeNode* node, std::int32_t month, std::ostream& out) const;
    void printByStatus(const TreeNode* node, const std::string& status, std::ostream& out) const;
    // The entry blocks of the nodes `level` levels down from `node` (1 is
    // `node` itself), left to right. printBreadthFirst walks every level in
    // one pass instead of calling this once per level.
    void printLevel(const TreeNode* node, int level, std::ostream& out) const;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_ENTRYTREE_H
