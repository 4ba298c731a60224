#include "tree/TreeBase.h"

#include <cstddef>
#include <iterator>

#include "tree/TreeWalk.h"

namespace addressbook {
int TreeBase::height(const TreeNode* node) const {
    int levels = 0;
    walkLevelOrder(node, [&levels](const TreeNode&, int level) { levels = level; });
    return levels;
}

void TreeBase::destroy(TreeNode* node) {
    // Pre-order, a loaded book's order in memory (BulkInsert.cpp), so that
    // freeing a large book reads it forwards. It may run under bad_alloc: right
    // subtrees wait in a fixed array, and once it is full a left child rotates
    // up instead.
    TreeNode* kept[64];
    std::size_t count = 0;
    while (node != nullptr || count > 0) {
        node = node != nullptr ? node : kept[--count];
        TreeNode* left = node->left;
        TreeNode* right = node->right;
        if (left != nullptr && right != nullptr && count == std::size(kept)) {
            node->left = left->right;
            left->right = node;
            node = left;
            continue;
        }
        freeNode(node);
        if (left != nullptr && right != nullptr) {
            kept[count++] = right;
        }
        node = left != nullptr ? left : right;
    }
}
}  // namespace addressbook
