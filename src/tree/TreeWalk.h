// The walks over a subtree that the listings, the data-file writer and the
// structural queries share.
//
// Every walk is a loop over an explicit stack or queue, never a recursion:
// the tree is not rebalanced, so a book added in name order is a chain as
// deep as the book is long. Extra memory is O(height) for the depth-first
// walks and O(width) for the level-order walk. `visit` must not change the
// tree's links.
#ifndef ADDRESSBOOK_TREE_TREEWALK_H
#define ADDRESSBOOK_TREE_TREEWALK_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tree/TreeNode.h"

namespace addressbook {
// Asks the processor to start fetching every cache line of `node`, for a
// walk that knows a few nodes ahead which one it will need. The line after
// the node goes too: a loaded entry's longer strings were allocated just
// after its node, as its record was filled in.
inline void prefetchNode(const TreeNode* node) {
    const auto start = reinterpret_cast<std::uintptr_t>(node);
    for (std::uintptr_t offset = 0; offset < sizeof(TreeNode) + 64; offset += 64) {
        // Only a hint to the processor: nothing is read through it.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    }
}

// Visits the nodes of the subtree under `top` in ascending name-key order:
// left subtree, node, right subtree.
template <typename Visit>
void walkInOrder(const TreeNode* top, Visit&& visit) {
    std::vector<const TreeNode*> pending;
    const TreeNode* node = top;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            pending.push_back(node);
            node = node->left;
        }
        node = pending.back();
        pending.pop_back();
        visit(*node);
        node = node->right;
    }
}

// Visits the nodes of the subtree under `top` in pre-order: node, left
// subtree, right subtree.
template <typename Visit>
void walkPreOrder(const TreeNode* top, Visit&& visit) {
    std::vector<const TreeNode*> pending;
    if (top != nullptr) {
        pending.push_back(top);
    }
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        // Right first, so that the whole left subtree comes out before it.
        if (node->right != nullptr) {
            pending.push_back(node->right);
        }
        if (node->left != nullptr) {
            pending.push_back(node->left);
        }
    }
}

// Visits the nodes of the subtree under `top` level by level, each level
// from left to right, calling visit(node, level) with `top` at level 1.
template <typename Visit>
void walkLevelOrder(const TreeNode* top, Visit&& visit) {
    std::deque<const TreeNode*> pending;
    if (top != nullptr) {
        pending.push_back(top);
    }
    // The queue's nodes lie all over memory; the one kAhead places after the
    // front is fetched while the front one is visited. At 10^6
    // random-order entries that takes the breadth-first listing from 0.43 s
    // to 0.30 s (bench/session_phases).
    constexpr std::size_t kAhead = 8;
    int level = 0;
    while (!pending.empty()) {
        ++level;
        // Everything queued now is one level; their children are the next.
        for (std::size_t count = pending.size(); count > 0; --count) {
            if (pending.size() > kAhead) {
                prefetchNode(pending[kAhead]);
            }
            const TreeNode* node = pending.front();
            pending.pop_front();
            visit(*node, level);
            if (node->left != nullptr) {
                pending.push_back(node->left);
            }
            if (node->right != nullptr) {
                pending.push_back(node->right);
            }
        }
    }
}
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_TREEWALK_H
