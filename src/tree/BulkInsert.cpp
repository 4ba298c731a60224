#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "records/Text.h"
#include "tree/EntryTree.h"

namespace addressbook {
// Inserting keys one by one into an unbalanced tree gives their Cartesian tree
// with insertion order as priority. So insertAll() sorts the entries by key
// (which brings a repeated key's entries together, the first in front), one
// stack pass gives each node its children, and a pre-order walk of that shape
// makes the nodes, each filled and linked at once.
//
// Made in pre-order, the nodes (and the strings each entry allocates just after
// its node) lie in memory nearly as the save, the depth-first listing and the
// freeing visit them, and no entry moves: a walk of a large book then reads
// memory mostly forwards, not at random, whatever order the file was in.

namespace {
using Place = EntrySource::Place;

constexpr std::uint32_t kNone = UINT32_MAX;

// The source fetches this many entries ahead: the nodes are made in pre-order,
// and the entries of a random-order book then lie far apart in the source, each
// a cache miss the fill would wait for.
constexpr std::size_t kAhead = 8;

// The name key's first 16 bytes, big-endian and zero-padded, as two numbers:
// two prefixes that differ order their keys.
struct KeyPrefix {
    std::uint64_t high;
    std::uint64_t low;
};

std::uint64_t bigEndian(const unsigned char* bytes) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        value = __builtin_bswap64(value);
    }
    return value;
}

KeyPrefix keyPrefixOf(const EntrySource::Names& names) {
    unsigned char bytes[16] = {};
    std::size_t size = std::min(names.last.size(), sizeof bytes);
    std::memcpy(bytes, names.last.data(), size);
    if (size < sizeof bytes) {
        bytes[size++] = ' ';
        std::memcpy(bytes + size, names.first.data(),
                    std::min(names.first.size(), sizeof bytes - size));
    }
    return {bigEndian(bytes), bigEndian(bytes + 8)};
}

// With its key's first 16 bytes beside it, most comparisons of the sort never
// read the names, which lie far apart in the source's text.
struct Sorted {
    KeyPrefix key;
    Place place;
};

unsigned byteOf(const KeyPrefix& key, unsigned byte) {
    const std::uint64_t half = byte < 8 ? key.high : key.low;
    return static_cast<unsigned>(half >> (56 - 8 * (byte % 8))) & 0xFFU;
}

// Fewer entries than this are left to std::sort.
constexpr std::size_t kFewToSort = 32;

// Orders [first, last), whose keys agree before `byte`, by the bytes of their
// prefixes from `byte` on, one byte per pass into `room` (as large) and back,
// and what is left, a few entries or equal prefixes, by `less`. It reads the
// entries a few times in sequence where std::sort of a large book jumps
// across them, and after two passes each bucket fits in the cache.
template <typename Less>
void sortByKey(Sorted* first, Sorted* last, unsigned byte, Sorted* room, const Less& less) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size < kFewToSort || byte == sizeof(KeyPrefix)) {
        std::sort(first, last, less);
        return;
    }
    std::size_t start[257] = {};
    for (const Sorted* entry = first; entry != last; ++entry) {
        ++start[byteOf(entry->key, byte) + 1];
    }
    if (std::find(std::begin(start), std::end(start), size) != std::end(start)) {
        sortByKey(first, last, byte + 1, room, less);  // one byte for all: nothing moves
        return;
    }
    for (std::size_t bucket = 1; bucket < 257; ++bucket) {
        start[bucket] += start[bucket - 1];
    }
    std::size_t next[256];
    std::copy(start, start + 256, next);
    for (const Sorted* entry = first; entry != last; ++entry) {
        room[next[byteOf(entry->key, byte)]++] = *entry;
    }
    std::copy(room, room + size, first);
    for (std::size_t bucket = 0; bucket < 256; ++bucket) {
        if (start[bucket + 1] - start[bucket] > 1) {
            sortByKey(first + start[bucket], first + start[bucket + 1], byte + 1,
                      room + start[bucket], less);
        }
    }
}

// The places in key order, or the repeat of a key that insertAll() returns.
struct KeyOrder {
    std::vector<Place> places;
    std::optional<EntrySource::Repeat> repeat;
};

KeyOrder inKeyOrder(const EntrySource& source) {
    const std::span<const Place> places = source.places();
    if (places.size() >= kNone) {
        throw std::bad_alloc();  // more entries than positions
    }
    std::vector<Sorted> sorted;
    sorted.reserve(places.size());
    for (const Place place : places) {
        sorted.push_back({keyPrefixOf(source.names(place)), place});
    }
    auto order = [&source](const Sorted& a, const Sorted& b) {
        if (a.key.high != b.key.high || a.key.low != b.key.low) {
            return std::tie(a.key.high, a.key.low) < std::tie(b.key.high, b.key.low) ? -1 : 1;
        }
        const EntrySource::Names mine = source.names(a.place);
        const EntrySource::Names theirs = source.names(b.place);
        const std::string_view joinedMine[] = {mine.last, " ", mine.first};
        const std::string_view joinedTheirs[] = {theirs.last, " ", theirs.first};
        return compareJoined(joinedMine, joinedTheirs);
    };
    {
        const auto room = std::make_unique_for_overwrite<Sorted[]>(sorted.size());
        sortByKey(sorted.data(), sorted.data() + sorted.size(), 0, room.get(),
                  [&order](const Sorted& a, const Sorted& b) {
                      const int byKey = order(a, b);
                      return byKey != 0 ? byKey < 0 : a.place < b.place;
                  });
    }
    // Equal keys lie in sequence order, so the pair of them with the lowest
    // second place is a key's first entry and its next.
    KeyOrder keyOrder;
    for (std::size_t at = 1; at < sorted.size(); ++at) {
        if (order(sorted[at - 1], sorted[at]) == 0 &&
            (!keyOrder.repeat || sorted[at].place < keyOrder.repeat->second)) {
            keyOrder.repeat = EntrySource::Repeat{sorted[at - 1].place, sorted[at].place};
        }
    }
    if (!keyOrder.repeat) {
        keyOrder.places.reserve(sorted.size());
        for (const Sorted& entry : sorted) {
            keyOrder.places.push_back(entry.place);
        }
    }
    return keyOrder;
}

// The tree, as positions in key order: each one's children, or kNone.
struct Shape {
    std::vector<std::uint32_t> left;
    std::vector<std::uint32_t> right;
    std::uint32_t root = kNone;
};

Shape insertionShape(const std::vector<Place>& placeAt) {
    Shape shape;
    shape.left.assign(placeAt.size(), kNone);
    shape.right.assign(placeAt.size(), kNone);
    // The right spine of the tree so far; an entry inserted before the spine's
    // lower part becomes their parent, with them as its left subtree.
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

// The entries in pre-order, each with the children it has: enough to link
// them (a left child comes next, a right one after the left subtree), so that
// the shape is freed before the nodes take memory.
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

std::optional<EntrySource::Repeat> EntryTree::insertAll(const EntrySource& source) {
    PreOrder preOrder;
    {
        const KeyOrder keyOrder = inKeyOrder(source);
        if (keyOrder.repeat) {
            return keyOrder.repeat;
        }
        if (root != nullptr) {
            for (const Place place : source.places()) {
                ExtPersonType entry;
                source.fill(place, entry);
                insert(std::move(entry));
            }
            return std::nullopt;
        }
        if (keyOrder.places.empty()) {
            return std::nullopt;
        }
        preOrder = preOrderOf(insertionShape(keyOrder.places), keyOrder.places);
    }
    // The walk again, making the nodes; `links` holds the links the next nodes
    // hang from, the next on top.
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
        destroy(root);  // every node made is linked already
        root = nullptr;
        throw;
    }
    return std::nullopt;
}
}  // namespace addressbook
