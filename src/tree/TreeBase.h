// The ownership layer of the entry tree: the root link, the lifetime of
// every node, and the structural queries that do not look at keys.
//
// The tree owns every node and the entry in it. A TreeBase is neither
// copied nor assigned; its destructor frees every node still linked, once.
// No operation recurses, so a tree of any shape, a chain of a million nodes
// included, is safe to query and destroy.
//
// Nodes come from one of two places, and only this class creates or frees
// either kind:
//   - heap nodes, one allocation each (newNode);
//   - block nodes, slots of one contiguous block reserved for a bulk load
//     (reserveBlock, placeNode), so that nodes can sit in memory in the
//     order the walks visit them. Freeing a block node destroys its entry
//     in place; the slot is never used again. The block itself is released
//     once its last entry is gone, or by releaseUnusedBlock() when it holds
//     none, and at the latest by the destructor.
// freeNode() tells the two kinds apart by address, so every other part of
// the tree handles nodes alike.
#ifndef ADDRESSBOOK_TREE_TREEBASE_H
#define ADDRESSBOOK_TREE_TREEBASE_H

#include <cstddef>

#include "tree/TreeNode.h"

class TreeBase {
public:
    TreeBase() = default;
    ~TreeBase();
    TreeBase(const TreeBase&) = delete;
    TreeBase& operator=(const TreeBase&) = delete;

    // Number of levels of the subtree under `node`: 0 for null, 1 for a
    // single node.
    int height(const TreeNode* node) const;

    // Leftmost node of the subtree under `node`; null for null.
    TreeNode* findMin(TreeNode* node) const;

protected:
    // Frees the subtree under `node`, entries included, in post-order (left
    // subtree, right subtree, node). Does nothing for null. The caller must
    // clear the link it passed.
    void destroy(TreeNode* node);

    // A new heap node holding `entry`, links null.
    static TreeNode* newNode(ExtPersonType entry);
    // Destroys `node` and its entry, never its children: a heap node is
    // freed, a block node only destroyed in place.
    void freeNode(TreeNode* node);

    // Reserves an uninitialised block of `count` slots (at least one). The
    // tree must hold no block.
    void reserveBlock(std::size_t count);
    // Constructs a node holding `entry` in the slot `index` of the block,
    // links null. The slot must never have held a node.
    TreeNode* placeNode(std::size_t index, ExtPersonType entry);
    // Hints that the slot `index` is about to be written.
    void prefetchSlot(std::size_t index) const;
    // The slot `index` of the block, constructed or not.
    TreeNode* blockSlot(std::size_t index) const { return block_ + index; }
    // Releases the block if it holds no live entry; does nothing otherwise.
    void releaseUnusedBlock();

    // The top of the tree; null when the tree is empty.
    TreeNode* root = nullptr;

private:
    bool inBlock(const TreeNode* node) const;

    TreeNode* block_ = nullptr;  // null when no block is held
    std::size_t blockSize_ = 0;  // slots in block_
    std::size_t blockLive_ = 0;  // slots whose entry is constructed and not yet destroyed
};

#endif  // ADDRESSBOOK_TREE_TREEBASE_H
