// EntryTree::BulkInsert: fills an empty entry tree from a long sequence of
// entries, such as the records of the data file, giving exactly the tree,
// and so the listings and the saved file, that insert() one at a time
// gives, at O(n log n) cost whatever the order. Of entries with equal keys
// the first is kept, as insert() keeps it. BulkInsert.cpp says how.
//
// The nodes are ordinary heap nodes, one per entry, made by newNode() as
// the entries arrive. Until finish() the entries wait in their nodes,
// unlinked, beside a sort index of 32 bytes per entry; finish() needs about
// as much again while it links them, and frees all of it before it returns.
#ifndef ADDRESSBOOK_TREE_BULKINSERT_H
#define ADDRESSBOOK_TREE_BULKINSERT_H

#include <cstdint>
#include <string>
#include <vector>

#include "records/ExtPersonType.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"

class EntryTree::BulkInsert {
public:
    // The tree must not be used until finish() has run. When it holds
    // entries already, add() simply inserts.
    explicit BulkInsert(EntryTree& tree);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Takes the next entry of the sequence.
    void add(ExtPersonType&& entry);

    // Links every entry added into the tree; may throw bad_alloc, leaving
    // the tree as it was. Called by the destructor when the caller has not,
    // which then, should linking run out of memory, frees the entries
    // instead and leaves the tree as it was. Entries added after it are
    // inserted at once.
    void finish();

private:
    struct Pending {
        // The key's first sixteen bytes as two big-endian numbers, so that
        // most comparisons never reach the node.
        std::uint64_t keyHigh;
        std::uint64_t keyLow;
        TreeNode* node;
        std::uint32_t order;  // position in the sequence
    };

    EntryTree& tree_;
    bool direct_;
    std::vector<Pending> pending_;
};

#endif  // ADDRESSBOOK_TREE_BULKINSERT_H
