// One node of the entry tree: the node's own copy of an entry and the links
// to its two children.
//
// A node owns its entry and nothing else: destroying a node never follows or
// frees its children. Nodes are created and freed only by the tree that
// holds them (TreeBase).
#ifndef ADDRESSBOOK_TREE_TREENODE_H
#define ADDRESSBOOK_TREE_TREENODE_H

#include <utility>

#include "records/ExtPersonType.h"

namespace addressbook {
struct TreeNode {
    // The entry starts as a default entry and then takes over every field of
    // the given one, which the caller hands over; both links start null.
    explicit TreeNode(ExtPersonType&& value) { entry = std::move(value); }
    // A default entry, for the caller to fill in place.
    TreeNode() = default;

    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    ExtPersonType entry;
    TreeNode* left = nullptr;
    TreeNode* right = nullptr;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_TREENODE_H
