// The entries of a bulk insert (EntryTree::insertAll), each known by its place
// in the source. The tree reads names to order them and asks for an entry only
// once its node exists, so that no entry is held twice. The source must not
// change while it is read.
#ifndef ADDRESSBOOK_TREE_ENTRYSOURCE_H
#define ADDRESSBOOK_TREE_ENTRYSOURCE_H

#include <cstdint>
#include <span>
#include <string_view>

#include "records/ExtPersonType.h"

namespace addressbook {
class EntrySource {
public:
    // Places grow along the sequence, such as where each record starts in a file.
    using Place = std::uint64_t;

    // An entry's name key is last, one space, first.
    struct Names {
        std::string_view last;
        std::string_view first;
    };

    // Two entries of one name key: the first of that key in the sequence,
    // and the next.
    struct Repeat {
        Place first;
        Place second;
        bool operator==(const Repeat&) const = default;
    };

    // Every place, in sequence order.
    virtual std::span<const Place> places() const = 0;
    // Valid as long as the source is.
    virtual Names names(Place place) const = 0;
    // Fills `entry`, a default one, from the entry at `place`; may throw bad_alloc.
    virtual void fill(Place place, ExtPersonType& entry) const = 0;
    // A hint that fill(place) comes soon; changes nothing that fill() gives.
    virtual void prefetch(Place place) const = 0;

protected:
    EntrySource() = default;
    EntrySource(const EntrySource&) = default;
    EntrySource& operator=(const EntrySource&) = default;
    ~EntrySource() = default;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_ENTRYSOURCE_H
