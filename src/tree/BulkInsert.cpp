#include "tree/BulkInsert.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "tree/TreeWalk.h"

// Inserting keys one by one into an unbalanced tree builds the tree in which
// every node was inserted before all of its descendants: the Cartesian tree
// of the keys with the insertion order as priority. So finish() sorts the
// entries by key (of equal keys only the first added stays), and one stack
// pass over the sorted sequence gives every node its children. Then it lays
// the entries out for the walks (see placeInPreOrder) and links the nodes.

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// Eight bytes of `key` from `start` as a big-endian number, zero-padded:
// two prefixes that differ order their keys as the keys themselves do.
std::uint64_t keyPrefixOf(std::string_view key, std::size_t start) {
    std::uint64_t prefix = 0;
    for (std::size_t i = start; i < start + 8; ++i) {
        const auto byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0U;
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

// The tree over entries sorted by distinct keys, as positions in that
// sequence.
struct Shape {
    std::vector<std::uint32_t> left;   // by position: the left child, or kNone
    std::vector<std::uint32_t> right;  // by position: the right child, or kNone
    std::uint32_t root = kNone;
};

template <typename Item>
Shape insertionShape(const std::vector<Item>& items) {
    Shape shape;
    shape.left.assign(items.size(), kNone);
    shape.right.assign(items.size(), kNone);
    // The stack holds the right spine of the tree built so far; an item added
    // earlier than the spine's lower part becomes their parent, taking them as
    // its left subtree.
    std::vector<std::uint32_t> spine;
    for (std::uint32_t position = 0; position < items.size(); ++position) {
        std::uint32_t lastPopped = kNone;
        while (!spine.empty() && items[spine.back()].order > items[position].order) {
            lastPopped = spine.back();
            spine.pop_back();
        }
        shape.left[position] = lastPopped;
        if (!spine.empty()) {
            shape.right[spine.back()] = position;
        }
        spine.push_back(position);
    }
    shape.root = spine.empty() ? kNone : spine.front();
    return shape;
}

struct Slot {
    TreeNode* node;
    std::uint32_t position;  // whose entry the node holds when the placing starts
};

// Links the nodes of `slots` into `shape` and moves the entries among them
// so that, by ascending address, the nodes hold the entries in pre-order:
// the save, the depth-first listing and the freeing then read memory nearly
// in sequence instead of all over the heap. Returns the root. The nodes stay
// the ordinary ones newNode() made; only their entries move, as a deletion
// moves a successor's entry up.
//
// At 10^6 random-order entries this costs 0.5 s of the load and saves 1.0 s
// over the depth-first listing, the save and the freeing (bench/
// session_phases). A sorted book is in pre-order already and moves nothing.
TreeNode* placeInPreOrder(std::vector<Slot>& slots, const Shape& shape) {
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
        return std::less<const TreeNode*>()(a.node, b.node);
    });
    std::vector<std::uint32_t> slotOf(slots.size());  // by position
    for (std::uint32_t slot = 0; slot < slots.size(); ++slot) {
        slotOf[slots[slot].position] = slot;
    }
    // The k-th position in pre-order goes to slot k; source[k] is the slot
    // its entry is in now.
    std::vector<std::uint32_t> source(slots.size());
    struct Visit {
        std::uint32_t position;
        TreeNode** link;  // in the parent's node
    };
    TreeNode* root = nullptr;
    std::vector<Visit> pending{{shape.root, &root}};
    std::uint32_t next = 0;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        TreeNode* node = slots[next].node;
        *visit.link = node;
        source[next++] = slotOf[visit.position];
        if (shape.right[visit.position] != kNone) {
            pending.push_back({shape.right[visit.position], &node->right});
        }
        if (shape.left[visit.position] != kNone) {
            pending.push_back({shape.left[visit.position], &node->left});
        }
    }
    slotOf = {};
    // The moves follow the cycles of the permutation, a chain of random
    // addresses. Listing the chain first, on the small index alone, lets
    // the nodes a few moves ahead be fetched while the current one moves.
    std::vector<TreeNode*> chain;  // each cycle's nodes, then null
    for (std::uint32_t start = 0; start < source.size(); ++start) {
        if (source[start] == start) {
            continue;
        }
        std::uint32_t slot = start;
        while (source[slot] != slot) {
            chain.push_back(slots[slot].node);
            slot = std::exchange(source[slot], slot);
        }
        chain.push_back(nullptr);
    }
    source = {};
    constexpr std::size_t kAhead = 12;
    for (std::size_t i = 0; i < chain.size(); i += 2) {
        ExtPersonType held = std::move(chain[i]->entry);
        for (; chain[i + 1] != nullptr; ++i) {
            if (i + kAhead < chain.size() && chain[i + kAhead] != nullptr) {
                prefetchNode(chain[i + kAhead]);
            }
            // A copy, not a move: each node keeps the string storage it was
            // made with, which lies next to it.
            chain[i]->entry = chain[i + 1]->entry;
        }
        chain[i]->entry = std::move(held);
    }
    return root;
}

}  // namespace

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

void EntryTree::BulkInsert::add(ExtPersonType&& entry) {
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
    auto compareKeys = [](const Pending& a, const Pending& b) {
        if (a.keyHigh != b.keyHigh || a.keyLow != b.keyLow) {
            return std::tie(a.keyHigh, a.keyLow) < std::tie(b.keyHigh, b.keyLow) ? -1 : 1;
        }
        return a.node->entry.compareNameKey(b.node->entry);
    };
    std::sort(pending_.begin(), pending_.end(), [&](const Pending& a, const Pending& b) {
        const int order = compareKeys(a, b);
        return order != 0 ? order < 0 : a.order < b.order;
    });
    // Nodes in the order they were made, which is nearly their address
    // order, so that placeInPreOrder's sort has little to do.
    std::vector<Slot> slots(pending_.size(), Slot{nullptr, kNone});
    std::size_t kept = 0;
    for (const Pending& item : pending_) {
        if (kept > 0 && compareKeys(pending_[kept - 1], item) == 0) {
            tree_.freeNode(item.node);
            continue;
        }
        slots[item.order] = {item.node, static_cast<std::uint32_t>(kept)};
        pending_[kept++] = item;
    }
    pending_.resize(kept);
    const Shape shape = insertionShape(pending_);
    pending_ = {};
    std::erase_if(slots, [](const Slot& slot) { return slot.node == nullptr; });
    tree_.root = placeInPreOrder(slots, shape);
    direct_ = true;  // anything added from now on goes into a populated tree
}
