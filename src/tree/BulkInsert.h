// Filling an entry tree from a long sequence of entries, such as the
// records of the data file, at O(n log n) cost whatever their order.
//
// Inserting keys one by one into an unbalanced tree builds the tree in
// which every node was inserted before all of its descendants: the
// Cartesian tree of the keys with the insertion index as priority. So the
// entries are gathered in nodes, sorted by key, and linked in one stack pass
// over the sorted sequence, giving exactly the shape, and so the listings
// and the saved file, that insert() one at a time gives. Of entries with
// equal keys the first is kept, as insert() keeps it. The sort index lives
// only until finish().
#ifndef ADDRESSBOOK_TREE_BULKINSERT_H
#define ADDRESSBOOK_TREE_BULKINSERT_H

#include <cstdint>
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
    void add(ExtPersonType entry);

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
