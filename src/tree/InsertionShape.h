// What the bulk builds of the entry tree share: working out, from the keys
// alone, the tree that inserting them one at a time in reading order builds.
//
// That tree is the Cartesian tree of the keys with the reading position as
// priority: every node was read before all of its descendants. So the keys
// are sorted (of equal keys only the first read stays, as insertion keeps
// it) and one stack pass over them gives every node's children.
//
// An item is any struct with `keyHigh` and `keyLow`, the key's first
// sixteen bytes as keyPrefixOf(key, 0) and keyPrefixOf(key, 8), and
// `order`, its reading position. The prefixes settle most comparisons of
// the sort without looking at the keys themselves.
#ifndef ADDRESSBOOK_TREE_INSERTIONSHAPE_H
#define ADDRESSBOOK_TREE_INSERTIONSHAPE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Eight bytes of `key` from `start` as a big-endian number, zero-padded:
// two prefixes that differ order their keys as the keys themselves do.
inline std::uint64_t keyPrefixOf(std::string_view key, std::size_t start) {
    std::uint64_t prefix = 0;
    for (std::size_t i = start; i < start + 8; ++i) {
        const auto byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0U;
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

// Sorts `items` into ascending key order and removes every item whose key
// an earlier-read item has, calling dropped(item) for each one removed.
// compareKeys(a, b) compares two items' whole keys: negative, zero or
// positive.
template <typename Item, typename CompareKeys, typename Dropped>
void sortKeepingFirst(std::vector<Item>& items, CompareKeys compareKeys, Dropped dropped) {
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.keyHigh != b.keyHigh) {
            return a.keyHigh < b.keyHigh;
        }
        if (a.keyLow != b.keyLow) {
            return a.keyLow < b.keyLow;
        }
        if (const int order = compareKeys(a, b); order != 0) {
            return order < 0;
        }
        return a.order < b.order;  // equal keys: the first read comes first
    });
    std::size_t kept = 0;
    for (Item& item : items) {
        const Item* previous = kept == 0 ? nullptr : &items[kept - 1];
        if (previous != nullptr && previous->keyHigh == item.keyHigh &&
            previous->keyLow == item.keyLow && compareKeys(*previous, item) == 0) {
            dropped(item);
            continue;
        }
        items[kept++] = item;
    }
    items.resize(kept);
}

// The tree over items sorted by distinct keys, as positions in `items`.
struct InsertionShape {
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::vector<std::uint32_t> left;   // by position: the left child, or kNone
    std::vector<std::uint32_t> right;  // by position: the right child, or kNone
    std::uint32_t root = kNone;
};

template <typename Item>
InsertionShape insertionShape(const std::vector<Item>& items) {
    InsertionShape shape;
    shape.left.assign(items.size(), InsertionShape::kNone);
    shape.right.assign(items.size(), InsertionShape::kNone);
    // The stack holds the right spine of the tree built so far; an item read
    // earlier than the spine's lower part becomes their parent, taking them
    // as its left subtree.
    std::vector<std::uint32_t> spine;
    for (std::uint32_t position = 0; position < items.size(); ++position) {
        std::uint32_t lastPopped = InsertionShape::kNone;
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
    if (!spine.empty()) {
        shape.root = spine.front();
    }
    return shape;
}

#endif  // ADDRESSBOOK_TREE_INSERTIONSHAPE_H
