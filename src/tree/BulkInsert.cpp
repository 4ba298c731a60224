#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "records/Text.h"
#include "tree/EntryTree.h"

namespace addressbook {
// Inserting keys one by one into an unbalanced tree builds the tree in which
// every node was inserted before all of its descendants: the Cartesian tree
// of the keys with the insertion order as priority. So insertAll() sorts the
// entries by key (of equal keys only the first stays), one stack pass over
// the sorted sequence gives every node its children, and a pre-order walk
// of that shape makes the nodes one after another, each filled by the
// source and linked at once.
//
// Made in pre-order, the nodes (and the strings each entry allocates just
// after its node) lie in memory nearly as the save, the depth-first listing
// and the freeing visit them, and no entry is ever moved. At 10^6
// random-order entries, against nodes made in file order and then given
// their entries in pre-order, the load takes 0.77 s instead of 1.29 s and
// the freeing 0.09 s instead of 0.21 s (bench/session_phases).

namespace {

using Place = EntrySource::Place;

constexpr std::uint32_t kNone = UINT32_MAX;

// How many entries ahead of the one filled the source is asked to fetch.
// The entries of a random-order book lie far apart in the source; fetching
// ahead takes its load at 10^6 entries from 0.90 s to 0.79 s.
constexpr std::size_t kAhead = 8;

// Eight bytes of the name key of `names` from `start` as a big-endian
// number, zero-padded: two prefixes that differ order their keys as the
// keys themselves do.
std::uint64_t keyPrefixOf(const EntrySource::Names& names, std::size_t start) {
    const std::size_t keySize = names.last.size() + 1 + names.first.size();
    std::uint64_t prefix = 0;
    for (std::size_t i = start; i < start + 8; ++i) {
        unsigned byte = 0;
        if (i < names.last.size()) {
            byte = static_cast<unsigned char>(names.last[i]);
        } else if (i == names.last.size()) {
            byte = ' ';
        } else if (i < keySize) {
            byte = static_cast<unsigned char>(names.first[i - names.last.size() - 1]);
        }
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

// One entry while the sequence is sorted by key.
struct Sorted {
    // The key's first sixteen bytes, so that most comparisons never ask
    // the source for the names.
    std::uint64_t keyHigh;
    std::uint64_t keyLow;
    Place place;
};

// The places of the source's entries in key order, of equal keys only the
// first in the sequence.
std::vector<Place> distinctInKeyOrder(const EntrySource& source) {
    const std::span<const Place> places = source.places();
    std::vector<Sorted> sorted;
    sorted.reserve(places.size());
    for (const Place place : places) {
        const EntrySource::Names names = source.names(place);
        sorted.push_back({keyPrefixOf(names, 0), keyPrefixOf(names, 8), place});
    }
    auto order = [&source](const Sorted& a, const Sorted& b) {
        if (a.keyHigh != b.keyHigh || a.keyLow != b.keyLow) {
            return std::tie(a.keyHigh, a.keyLow) < std::tie(b.keyHigh, b.keyLow) ? -1 : 1;
        }
        const EntrySource::Names mine = source.names(a.place);
        const EntrySource::Names theirs = source.names(b.place);
        const std::string_view joinedMine[] = {mine.last, " ", mine.first};
        const std::string_view joinedTheirs[] = {theirs.last, " ", theirs.first};
        return compareJoined(joinedMine, joinedTheirs);
    };
    std::sort(sorted.begin(), sorted.end(), [&order](const Sorted& a, const Sorted& b) {
        const int byKey = order(a, b);
        return byKey != 0 ? byKey < 0 : a.place < b.place;
    });
    std::vector<Place> distinct;
    distinct.reserve(sorted.size());
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        if (at == 0 || order(sorted[at - 1], sorted[at]) != 0) {
            distinct.push_back(sorted[at].place);
        }
    }
    return distinct;
}

// The tree over the distinct entries in key order, as positions in that
// sequence.
struct Shape {
    std::vector<std::uint32_t> left;   // by position: the left child, or kNone
    std::vector<std::uint32_t> right;  // by position: the right child, or kNone
    std::uint32_t root = kNone;
};

Shape insertionShape(const std::vector<Place>& placeAt) {
    if (placeAt.size() >= kNone) {
        throw std::bad_alloc();  // more entries than a position can name
    }
    Shape shape;
    shape.left.assign(placeAt.size(), kNone);
    shape.right.assign(placeAt.size(), kNone);
    // The stack holds the right spine of the tree built so far; an entry
    // inserted earlier than the spine's lower part becomes their parent,
    // taking them as its left subtree.
    std::vector<std::uint32_t> spine;
    for (std::uint32_t position = 0; position < placeAt.size(); ++position) {
        std::uint32_t lastPopped = kNone;
        while (!spine.empty() && placeAt[spine.back()] > placeAt[position]) {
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

// What making the nodes needs of the shape: the entries in pre-order, each
// with the children it has. In pre-order a node's left child comes right
// after it and its right child after its left subtree, so that is enough to
// link them, and the shape can be freed before the nodes take memory.
struct PreOrder {
    static constexpr std::uint8_t kLeft = 1;
    static constexpr std::uint8_t kRight = 2;
    std::vector<Place> places;
    std::vector<std::uint8_t> children;  // kLeft and kRight, by pre-order step
};

PreOrder preOrderOf(const Shape& shape, const std::vector<Place>& placeAt) {
    PreOrder order;
    order.places.reserve(placeAt.size());
    order.children.reserve(placeAt.size());
    std::vector<std::uint32_t> pending{shape.root};
    while (!pending.empty()) {
        const std::uint32_t position = pending.back();
        pending.pop_back();
        order.places.push_back(placeAt[position]);
        std::uint8_t children = 0;
        if (shape.right[position] != kNone) {
            pending.push_back(shape.right[position]);
            children |= PreOrder::kRight;
        }
        if (shape.left[position] != kNone) {
            pending.push_back(shape.left[position]);
            children |= PreOrder::kLeft;
        }
        order.children.push_back(children);
    }
    return order;
}

}  // namespace

void EntryTree::insertAll(const EntrySource& source) {
    if (root != nullptr) {
        for (const Place place : source.places()) {
            ExtPersonType entry;
            source.fill(place, entry);
            insert(std::move(entry));
        }
        return;
    }
    PreOrder preOrder;
    {
        const std::vector<Place> placeAt = distinctInKeyOrder(source);
        if (placeAt.empty()) {
            return;
        }
        preOrder = preOrderOf(insertionShape(placeAt), placeAt);
    }
    // The walk again, now making the nodes. `links` holds the links the
    // next nodes hang from, the next one on top; knowing the order ahead
    // lets the source fetch each entry a few nodes before it is filled.
    const std::vector<Place>& places = preOrder.places;
    std::vector<TreeNode**> links{&root};
    try {
        for (std::size_t step = 0; step < places.size(); ++step) {
            if (step + kAhead < places.size()) {
                source.prefetch(places[step + kAhead]);
            }
            TreeNode* node = newNode();
            *links.back() = node;
            links.pop_back();
            source.fill(places[step], node->entry);
            if ((preOrder.children[step] & PreOrder::kRight) != 0) {
                links.push_back(&node->right);
            }
            if ((preOrder.children[step] & PreOrder::kLeft) != 0) {
                links.push_back(&node->left);
            }
        }
    } catch (...) {
        // Every node made is linked already, so the partial tree frees whole.
        destroy(root);
        root = nullptr;
        throw;
    }
}
}  // namespace addressbook
