#include "tree/BulkInsert.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "tree/KeyPrefix.h"

EntryTree::BulkInsert::BulkInsert(EntryTree& tree) : tree_(tree), direct_(tree.root != nullptr) {}

EntryTree::BulkInsert::~BulkInsert() { finish(); }

void EntryTree::BulkInsert::add(ExtPersonType entry) {
    if (direct_) {
        tree_.insert(std::move(entry));
        return;
    }
    const std::string key = entry.getNameKey();
    const auto order = static_cast<std::uint32_t>(pending_.size());
    pending_.push_back(
        {keyPrefixOf(key, 0), keyPrefixOf(key, 8), tree_.newNode(std::move(entry)), order});
}

void EntryTree::BulkInsert::finish() {
    if (pending_.empty()) {
        return;
    }
    // Sort by key, and equal keys by position so the first comes first.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        if (a.keyHigh != b.keyHigh) {
            return a.keyHigh < b.keyHigh;
        }
        if (a.keyLow != b.keyLow) {
            return a.keyLow < b.keyLow;
        }
        if (const int order = a.node->entry.compareNameKey(b.node->entry); order != 0) {
            return order < 0;
        }
        return a.order < b.order;
    });

    // One pass in key order. The stack holds the right spine of the tree
    // built so far; a node inserted earlier than the spine's lower part
    // becomes their parent, taking them as its left subtree.
    auto sameKey = [](const Pending& a, const Pending& b) {
        return a.keyHigh == b.keyHigh && a.keyLow == b.keyLow &&
               a.node->entry.compareNameKey(b.node->entry) == 0;
    };
    std::vector<const Pending*> spine;
    const Pending* previous = nullptr;
    for (const Pending& item : pending_) {
        if (previous != nullptr && sameKey(*previous, item)) {
            tree_.freeNode(item.node);  // a later duplicate: insert() would drop it
            continue;
        }
        previous = &item;
        TreeNode* lastPopped = nullptr;
        while (!spine.empty() && spine.back()->order > item.order) {
            lastPopped = spine.back()->node;
            spine.pop_back();
        }
        item.node->left = lastPopped;
        if (!spine.empty()) {
            spine.back()->node->right = item.node;
        }
        spine.push_back(&item);
    }
    tree_.root = spine.front()->node;
    pending_ = {};
    direct_ = true;  // anything added from now on goes into a populated tree
}
