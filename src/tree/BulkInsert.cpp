#include "tree/BulkInsert.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "tree/InsertionShape.h"

EntryTree::BulkInsert::BulkInsert(EntryTree& tree) : tree_(tree), direct_(tree.root != nullptr) {}

EntryTree::BulkInsert::~BulkInsert() {
    // Linking needs memory, and this destructor also runs while a
    // bad_alloc thrown by add() unwinds: a throw from here would abort.
    try {
        finish();
    } catch (...) {
        for (const Pending& each : pending_) {
            tree_.freeNode(each.node);
        }
    }
}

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
    sortKeepingFirst(
        pending_,
        [](const Pending& a, const Pending& b) {
            return a.node->entry.compareNameKey(b.node->entry);
        },
        [this](const Pending& later) { tree_.freeNode(later.node); });
    const InsertionShape shape = insertionShape(pending_);
    auto nodeAt = [this](std::uint32_t position) {
        return position == InsertionShape::kNone ? nullptr : pending_[position].node;
    };
    for (std::uint32_t position = 0; position < pending_.size(); ++position) {
        pending_[position].node->left = nodeAt(shape.left[position]);
        pending_[position].node->right = nodeAt(shape.right[position]);
    }
    tree_.root = nodeAt(shape.root);
    pending_ = {};
    direct_ = true;  // anything added from now on goes into a populated tree
}
