#include "tree/PreorderBuild.h"

#include <algorithm>
#include <new>
#include <utility>

#include "tree/InsertionShape.h"

EntryTree::PreorderBuild::PreorderBuild(EntryTree& tree)
    : tree_(tree), failed_(tree.root != nullptr) {}  // only an empty tree can take a block

EntryTree::PreorderBuild::~PreorderBuild() {
    if (!done_) {
        abandon();
    }
}

std::string_view EntryTree::PreorderBuild::keyOf(std::uint32_t order) const {
    const std::size_t begin = order == 0 ? 0 : keyEnds_[order - 1];
    return std::string_view(keys_).substr(begin, keyEnds_[order] - begin);
}

void EntryTree::PreorderBuild::addKey(std::string_view key) {
    if (failed_) {
        return;
    }
    if (keyEnds_.size() >= kNone - 1) {
        abandon();  // positions no longer fit the plan's 32-bit links
        return;
    }
    keys_.append(key);
    keyEnds_.push_back(keys_.size());
}

void EntryTree::PreorderBuild::plan() {
    planned_ = true;
    if (failed_ || keyEnds_.empty()) {
        return;
    }
    // The keys stay for checking the second reading; drop their slack now,
    // before the block makes this the peak of the load.
    keys_.shrink_to_fit();
    keyEnds_.shrink_to_fit();
    const auto count = static_cast<std::uint32_t>(keyEnds_.size());

    struct Item {
        std::uint64_t keyHigh;
        std::uint64_t keyLow;
        std::uint32_t order;  // position in the reading
    };
    std::vector<Item> items;
    items.reserve(count);
    for (std::uint32_t order = 0; order < count; ++order) {
        const std::string_view key = keyOf(order);
        items.push_back({keyPrefixOf(key, 0), keyPrefixOf(key, 8), order});
    }
    sortKeepingFirst(
        items,
        [this](const Item& a, const Item& b) { return keyOf(a.order).compare(keyOf(b.order)); },
        [](const Item&) {});  // a later duplicate gets no slot
    const auto kept = static_cast<std::uint32_t>(items.size());
    const InsertionShape shape = insertionShape(items);

    // Slots in pre-order. A subtree covers a range of sorted positions and
    // the same number of consecutive slots, its top first and its left
    // subtree next, so each child's slot follows from its parent's.
    struct Step {
        std::uint32_t position;
        std::uint32_t low;   // first sorted position of the subtree
        std::uint32_t slot;  // the subtree top's slot
    };
    slotOf_.assign(count, kNone);
    leftSlot_.assign(kept, kNone);
    rightSlot_.assign(kept, kNone);
    std::vector<Step> pending{{shape.root, 0, 0}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        slotOf_[items[step.position].order] = step.slot;
        if (const std::uint32_t left = shape.left[step.position]; left != InsertionShape::kNone) {
            leftSlot_[step.slot] = step.slot + 1;
            pending.push_back({left, step.low, step.slot + 1});
        }
        if (const std::uint32_t right = shape.right[step.position];
            right != InsertionShape::kNone) {
            const std::uint32_t slot = step.slot + 1 + (step.position - step.low);
            rightSlot_[step.slot] = slot;
            pending.push_back({right, step.position + 1, slot});
        }
    }
    items = {};
    try {
        tree_.reserveBlock(kept);
        reserved_ = true;
    } catch (const std::bad_alloc&) {
        abandon();  // one block too large to get: the one-pass load may still fit
    }
}

bool EntryTree::PreorderBuild::place(ExtPersonType entry) {
    if (failed_ || !planned_ || placed_ >= keyEnds_.size() ||
        entry.compareNameKey(keyOf(static_cast<std::uint32_t>(placed_))) != 0) {
        abandon();
        return false;
    }
    // The slots are filled in reading order, which is random in memory for
    // a file in random order: ask for the slot a few entries ahead now, so
    // that its cache misses overlap with the reading instead of stalling.
    if (placed_ + kLookahead < slotOf_.size()) {
        if (const std::uint32_t ahead = slotOf_[placed_ + kLookahead]; ahead != kNone) {
            tree_.prefetchSlot(ahead);
        }
    }
    if (const std::uint32_t slot = slotOf_[placed_]; slot != kNone) {
        tree_.placeNode(slot, std::move(entry));
    }
    ++placed_;  // only once the slot holds its entry, for abandon()
    return true;
}

bool EntryTree::PreorderBuild::finish() {
    if (failed_ || !planned_ || placed_ != keyEnds_.size()) {
        abandon();
        return false;
    }
    for (std::size_t slot = 0; slot < leftSlot_.size(); ++slot) {
        TreeNode* node = tree_.blockSlot(slot);
        node->left = leftSlot_[slot] == kNone ? nullptr : tree_.blockSlot(leftSlot_[slot]);
        node->right = rightSlot_[slot] == kNone ? nullptr : tree_.blockSlot(rightSlot_[slot]);
    }
    if (!leftSlot_.empty()) {
        tree_.root = tree_.blockSlot(0);
    }
    releasePlan();
    reserved_ = false;  // the block's entries belong to the tree now
    done_ = true;
    return true;
}

void EntryTree::PreorderBuild::abandon() {
    // The entries placed are not linked yet: free each on its own.
    for (std::size_t order = 0; order < placed_; ++order) {
        if (slotOf_[order] != kNone) {
            tree_.freeNode(tree_.blockSlot(slotOf_[order]));
        }
    }
    if (reserved_) {
        tree_.releaseUnusedBlock();  // when nothing was placed; else done above
        reserved_ = false;
    }
    releasePlan();
    placed_ = 0;
    failed_ = true;
}

void EntryTree::PreorderBuild::releasePlan() {
    keys_ = {};
    keyEnds_ = {};
    slotOf_ = {};
    leftSlot_ = {};
    rightSlot_ = {};
}
