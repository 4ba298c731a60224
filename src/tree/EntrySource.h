// The entries of a bulk insert (EntryTree::insertAll): a sequence of
// entries, each known by its place in the source. The tree reads each
// entry's names to order the sequence, and asks for the entry itself only
// when the node that will hold it exists, so that the entries are never
// held twice.
//
// The source owns whatever the entries are read from; it must not change
// while a bulk insert reads it.
#ifndef ADDRESSBOOK_TREE_ENTRYSOURCE_H
#define ADDRESSBOOK_TREE_ENTRYSOURCE_H

#include <cstdint>
#include <span>
#include <string_view>

#include "records/ExtPersonType.h"

namespace addressbook {
class EntrySource {
public:
    // Where an entry is in the source, such as where its record starts in
    // a file: places grow along the sequence, so that of two entries the
    // one with the smaller place comes first.
    using Place = std::uint64_t;

    // The names an entry's name key is made of: the last name, one space,
    // the first name.
    struct Names {
        std::string_view last;
        std::string_view first;
    };

    // The place of every entry, in sequence order.
    virtual std::span<const Place> places() const = 0;

    // The names of the entry at `place`, valid as long as the source is.
    virtual Names names(Place place) const = 0;

    // Gives `entry`, a default entry, every field of the entry at `place`.
    // May throw bad_alloc.
    virtual void fill(Place place, ExtPersonType& entry) const = 0;

    // A hint that fill(place) comes soon, for a source that can start
    // fetching the entry's bytes ahead; no effect on what fill() gives.
    virtual void prefetch(Place place) const = 0;

protected:
    EntrySource() = default;
    EntrySource(const EntrySource&) = default;
    EntrySource& operator=(const EntrySource&) = default;
    ~EntrySource() = default;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_TREE_ENTRYSOURCE_H
