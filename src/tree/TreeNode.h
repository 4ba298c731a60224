// A node of the entry tree: its own copy of an entry and two child links.
// Destroying a node frees its entry only, never its children. Only TreeBase
// makes and frees nodes.
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_TREE_TREENODE_H
#define ADDRESSBOOK_TREE_TREENODE_H

#include <utility>

#include "records/ExtPersonType.h"

namespace addressbook {
struct TreeNode {
    explicit TreeNode(ExtPersonType&& value) : entry(std::move(value)) {}
    TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    ExtPersonType entry;
    TreeNode* left = nullptr;
    TreeNode* right = nullptr;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_TREENODE_H
