// The walks over a subtree shared by the listings, the save and the structural
// queries. Every walk in the tree is a loop over an explicit stack or queue,
// never a recursion, so safe at any depth: unbalanced, a book added in name
// order is a chain as deep as the book is long. Extra memory is O(height), or
// O(width) for the level order. `visit` must not change the links.
#ifndef ADDRESSBOOK_TREE_TREEWALK_H
#define ADDRESSBOOK_TREE_TREEWALK_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tree/TreeNode.h"

namespace addressbook {
// Starts fetching `node` and the line after it, where a loaded entry's long strings lie.
inline void prefetchNode(const TreeNode* node) {
    const auto start = reinterpret_cast<std::uintptr_t>(node);
    for (std::uintptr_t offset = 0; offset < sizeof(TreeNode) + 64; offset += 64) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): only a hint, never read
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    }
}

// Starts fetching the memory about three nodes past `node`. A loaded book's
// nodes are made in pre-order (BulkInsert.cpp), so a left child lies just
// after its parent and its strings: down a long chain of left children this
// fetches the nodes before their links are read. Elsewhere it fetches what
// may go unused, never more.
inline void prefetchPast(const TreeNode* node) {
    constexpr std::uintptr_t kDistance = 1024;
    constexpr std::uintptr_t kSpan = 384;  // more than one node and its strings, mostly
    const auto start = reinterpret_cast<std::uintptr_t>(node) + kDistance;
    for (std::uintptr_t offset = 0; offset < kSpan; offset += 64) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): only a hint, never read
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    }
}

// Left subtree, node, right subtree: ascending key order.
template <typename Visit>
void walkInOrder(const TreeNode* top, Visit&& visit) {
    constexpr std::size_t kAhead = 8;
    std::vector<const TreeNode*> pending;
    const TreeNode* node = top;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            // The descent reads one link a node and has nothing else to
            // overlap with: down a book saved in reverse key order, one long
            // chain of left children, each node would be a miss in turn.
            prefetchPast(node);
            pending.push_back(node);
            node = node->left;
        }
        node = pending.back();
        pending.pop_back();
        // The right child lies past the whole left subtree in memory, and the
        // next nodes on the stack are far back down a long chain of left
        // children: both are fetched while this one is visited.
        if (node->right != nullptr) {
            prefetchNode(node->right);
        }
        if (pending.size() >= kAhead) {
            prefetchNode(pending[pending.size() - kAhead]);
        }
        visit(*node);
        node = node->right;
    }
}

// Node, left subtree, right subtree.
template <typename Visit>
void walkPreOrder(const TreeNode* top, Visit&& visit) {
    std::vector<const TreeNode*> pending;
    for (const TreeNode* node = top; node != nullptr || !pending.empty(); node = node->left) {
        if (node == nullptr) {
            node = pending.back();
            pending.pop_back();
        }
        visit(*node);
        if (node->right != nullptr) {
            pending.push_back(node->right);
        }
    }
}

// Level by level, each left to right: visit(node, level), `top` at level 1.
template <typename Visit>
void walkLevelOrder(const TreeNode* top, Visit&& visit) {
    std::deque<const TreeNode*> pending;
    if (top != nullptr) {
        pending.push_back(top);
    }
    // A level's nodes lie far apart in memory, each a cache miss: the node
    // kAhead places behind the front is fetched while the front is visited.
    constexpr std::size_t kAhead = 8;
    for (int level = 1; !pending.empty(); ++level) {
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
