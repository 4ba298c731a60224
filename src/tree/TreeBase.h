// The ownership layer of the entry tree: the root link, the lifetime of
// every node, and the structural queries that do not look at keys.
//
// The tree owns every node and the entry in it. A TreeBase is neither
// copied nor assigned; its destructor frees every node still linked, once.
// No operation recurses, so a tree of any shape, a chain of a million nodes
// included, is safe to query and destroy.
//
// Nodes are heap allocations of one node each, made and freed only here
// (newNode, freeNode).
#ifndef ADDRESSBOOK_TREE_TREEBASE_H
#define ADDRESSBOOK_TREE_TREEBASE_H

#include "tree/TreeNode.h"

namespace addressbook {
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
    // Frees the subtree under `node`, entries included, without allocating
    // (so never throws). Does nothing for null. The caller must clear the
    // link it passed.
    void destroy(TreeNode* node);

    // A new heap node holding `entry`, links null.
    static TreeNode* newNode(ExtPersonType&& entry);
    // A new heap node holding a default entry, links null.
    static TreeNode* newNode();
    // Frees `node` and its entry, never its children.
    static void freeNode(TreeNode* node);

    // The top of the tree; null when the tree is empty.
    TreeNode* root = nullptr;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_TREEBASE_H
