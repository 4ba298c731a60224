#include "tree/BulkInsert.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// The first eight bytes of `key` as a big-endian number, zero-padded: two
// prefixes that differ order their keys as the keys themselves do.
std::uint64_t prefixOf(const std::string& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0U;
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

}  // namespace

EntryTree::BulkInsert::BulkInsert(EntryTree& tree)
    : tree_(tree), direct_(tree.root != nullptr) {}

EntryTree::BulkInsert::~BulkInsert() { finish(); }

void EntryTree::BulkInsert::add(ExtPersonType entry) {
    if (direct_) {
        tree_.insert(std::move(entry));
        return;
    }
    const std::uint64_t prefix = prefixOf(entry.getNameKey());
    const auto order = static_cast<std::uint32_t>(pending_.size());
    pending_.push_back({prefix, order, new TreeNode(std::move(entry))});
}

void EntryTree::BulkInsert::finish() {
    if (pending_.empty()) {
        return;
    }
    // Sort by key, and equal keys by position so the first comes first.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        if (a.keyPrefix != b.keyPrefix) {
            return a.keyPrefix < b.keyPrefix;
        }
        if (const int order = a.node->entry.compareNameKey(b.node->entry); order != 0) {
            return order < 0;
        }
        return a.order < b.order;
    });

    // One pass in key order. The stack holds the right spine of the tree
    // built so far; a node inserted earlier than the spine's lower part
    // becomes their parent, taking them as its left subtree.
    std::vector<const Pending*> spine;
    const Pending* previous = nullptr;
    for (const Pending& item : pending_) {
        if (previous != nullptr && previous->keyPrefix == item.keyPrefix &&
            previous->node->entry.compareNameKey(item.node->entry) == 0) {
            delete item.node;  // a later duplicate: insert() would drop it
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
    pending_.clear();
    pending_.shrink_to_fit();
}
