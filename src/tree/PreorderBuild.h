// Filling an empty entry tree from a sequence that can be read twice, with
// the nodes laid out in memory in the order the walks visit them.
//
// Nodes allocated one by one in reading order are scattered relative to
// the tree, so every walk of a book read in random order misses the cache
// at almost every node. Here the first reading gives only the name keys:
// they are sorted and linked as BulkInsert links them (the Cartesian tree
// of the keys with the reading position as priority, which is the tree
// that one-by-one insertion builds; of equal keys the first is kept), and
// every kept entry is given its pre-order position. The second reading
// constructs each kept entry directly into that slot of one block owned by
// the tree. In pre-order every subtree is one contiguous range, the save
// and the final freeing run straight through the block, and each level of
// a level-order walk comes in ascending address order.
//
// The second reading must give the same keys in the same order. Any
// difference, in a key or in the number of entries, makes place() or
// finish() return false: every entry placed so far is destroyed, the
// block released and the tree left empty, so the caller can fall back to
// a one-pass load. The destructor does the same unless finish() succeeded.
#ifndef ADDRESSBOOK_TREE_PREORDERBUILD_H
#define ADDRESSBOOK_TREE_PREORDERBUILD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/ExtPersonType.h"
#include "tree/EntryTree.h"

class EntryTree::PreorderBuild {
public:
    // The tree must be empty and not be used until finish() has run.
    explicit PreorderBuild(EntryTree& tree);
    ~PreorderBuild();
    PreorderBuild(const PreorderBuild&) = delete;
    PreorderBuild& operator=(const PreorderBuild&) = delete;

    // First reading: the name key of the next entry of the sequence.
    void addKey(std::string_view key);

    // Between the readings: works out the tree and reserves the block.
    void plan();

    // Second reading: the next entry of the sequence. False when it does
    // not match the first reading; the build is then abandoned.
    bool place(ExtPersonType entry);

    // Links the entries placed into the tree. False, with the tree empty,
    // when the build was abandoned or the second reading was shorter.
    bool finish();

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kLookahead = 8;  // entries between a slot's prefetch and its use

    std::string_view keyOf(std::uint32_t order) const;
    // Destroys every entry placed, releases the block and frees the plan.
    void abandon();
    void releasePlan();

    EntryTree& tree_;
    std::string keys_;                      // every key of the first reading, end to end
    std::vector<std::size_t> keyEnds_;      // where each key ends in keys_
    std::vector<std::uint32_t> slotOf_;     // by reading position: slot, or kNone if dropped
    std::vector<std::uint32_t> leftSlot_;   // by slot: the left child's slot, or kNone
    std::vector<std::uint32_t> rightSlot_;  // by slot: the right child's slot, or kNone
    std::size_t placed_ = 0;                // entries of the second reading seen so far
    bool planned_ = false;
    bool reserved_ = false;  // this build holds the tree's block
    bool failed_ = false;
    bool done_ = false;
};

#endif  // ADDRESSBOOK_TREE_PREORDERBUILD_H
