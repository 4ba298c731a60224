#include "tree/TreeBase.h"

#include <utility>
#include <vector>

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
    // Each node is detached from its parent when the walk goes down to it,
    // so a node whose links are both null has had its subtrees freed and
    // can go: post-order, left before right, without a recursion.
    std::vector<TreeNode*> pending;
    if (node != nullptr) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        TreeNode* top = pending.back();
        if (top->left != nullptr) {
            pending.push_back(std::exchange(top->left, nullptr));
        } else if (top->right != nullptr) {
            pending.push_back(std::exchange(top->right, nullptr));
        } else {
            pending.pop_back();
            freeNode(top);
        }
    }
}

TreeNode* TreeBase::newNode(ExtPersonType&& entry) { return new TreeNode(std::move(entry)); }

void TreeBase::freeNode(TreeNode* node) { delete node; }
