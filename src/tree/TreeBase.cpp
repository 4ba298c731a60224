#include "tree/TreeBase.h"

#include <cstddef>
#include <iterator>

#include "tree/TreeWalk.h"

namespace addressbook {
TreeBase::~TreeBase() { destroy(root); }

int TreeBase::height(const TreeNode* node) const {
    int levels = 0;
    walkLevelOrder(node, [&levels](const TreeNode&, int level) { levels = level; });
    return levels;
}

TreeNode* TreeBase::findMin(TreeNode* node) const {
    while (node != nullptr && node->left != nullptr) {
        node = node->left;
    }
    return node;
}

void TreeBase::destroy(TreeNode* node) {
    // Pre-order, the order of a loaded book in memory: 0.26 s instead of
    // 0.36 s at 10^6 random entries (bench/session_phases). Freeing must not
    // need memory (it runs under bad_alloc), so right subtrees wait in a
    // fixed array, and once it is full a left child rotates up instead.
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

TreeNode* TreeBase::newNode(ExtPersonType&& entry) { return new TreeNode(std::move(entry)); }

TreeNode* TreeBase::newNode() { return new TreeNode(); }

void TreeBase::freeNode(TreeNode* node) { delete node; }
}  // namespace addressbook
