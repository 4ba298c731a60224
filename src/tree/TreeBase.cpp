#include "tree/TreeBase.h"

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
    // Rotating each left child up turns the tree into a right-leaning chain
    // as it goes, so every node is freed with no stack at all: freeing must
    // not need memory, since it also runs in destructors, under bad_alloc.
    while (node != nullptr) {
        if (TreeNode* left = node->left; left != nullptr) {
            node->left = left->right;
            left->right = node;
            node = left;
        } else {
            TreeNode* right = node->right;
            freeNode(node);
            node = right;
        }
    }
}

TreeNode* TreeBase::newNode(ExtPersonType entry) { return new TreeNode(std::move(entry)); }

void TreeBase::freeNode(TreeNode* node) { delete node; }
