#include "tree/TreeBase.h"

#include <cstddef>

#include "tree/TreeWalk.h"

TreeBase::~TreeBase() { destroy(root); }

int TreeBase::height(const TreeNode* node) const {
    int levels = 0;
    walkLevelOrder(node, [&levels](const TreeNode&, int level) { levels = level; });
    return levels;
}

TreeNode* TreeBase::findMin(TreeNode* node) const {
    if (node == nullptr) {
        return nullptr;
    }
    while (node->left != nullptr) {
        node = node->left;
    }
    return node;
}

void TreeBase::destroy(TreeNode* node) {
    // Pre-order, keeping right subtrees in a fixed array, so freeing needs
    // no memory: it also runs in destructors, under bad_alloc. A loaded book
    // lies in pre-order by address, so the frees go through memory in
    // sequence: 0.26 s instead of 0.36 s at 10^6 random-order entries
    // (bench/session_phases). When the array is full, rotating the left
    // child up instead keeps the right subtree in the tree itself.
    constexpr std::size_t kKept = 64;
    TreeNode* kept[kKept];
    std::size_t count = 0;
    while (node != nullptr || count > 0) {
        if (node == nullptr) {
            node = kept[--count];
        }
        TreeNode* left = node->left;
        TreeNode* right = node->right;
        if (left != nullptr && right != nullptr && count == kKept) {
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

void TreeBase::freeNode(TreeNode* node) { delete node; }
