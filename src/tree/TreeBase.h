// The entry tree's ownership: the root link and every node with its entry,
// each node one heap allocation made and freed only here. A TreeBase is neither
// copied nor assigned; its destructor frees every node still linked.
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_TREE_TREEBASE_H
#define ADDRESSBOOK_TREE_TREEBASE_H

#include <utility>

#include "tree/TreeNode.h"

namespace addressbook {
class TreeBase {
public:
    TreeBase() = default;
    ~TreeBase() { destroy(root); }
    TreeBase(const TreeBase&) = delete;
    TreeBase& operator=(const TreeBase&) = delete;

    // Levels of the subtree under `node`: 0 for null, 1 for a leaf.
    int height(const TreeNode* node) const;
    // Leftmost node under `node`; null for null.
    TreeNode* findMin(TreeNode* node) const {
        while (node != nullptr && node->left != nullptr) {
            node = node->left;
        }
        return node;
    }

protected:
    // Frees the subtree under `node` without allocating, so never throws; the
    // caller clears the link it passed.
    void destroy(TreeNode* node);

    static TreeNode* newNode(ExtPersonType&& entry) { return new TreeNode(std::move(entry)); }
    // A default entry, to fill in place; default-initialized, as `new
    // TreeNode()` would zero the whole node before constructing it.
    static TreeNode* newNode() { return new TreeNode; }
    static void freeNode(TreeNode* node) { delete node; }  // never its children

    TreeNode* root = nullptr;  // null when the tree is empty
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_TREEBASE_H
