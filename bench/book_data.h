// Generated address books for the benchmarks and the scale measurement.
//
// A generated book holds `count` records with distinct name keys. Record j
// of the key space is always the same person (same names, address, birth
// date, phone and status) for a given seed, whatever the order the book is
// written in, so the random, sorted and reverse books are one book in three
// orders:
//   random   a seeded shuffle
//   sorted   ascending name key ("Last First", bytewise)
//   reverse  descending name key
//
// Name keys are distinct by construction: the first name comes from a list
// of distinct one-word names, the last name is a surname from a list in
// which no name is a prefix of another, followed by a suffix of letter
// pairs that encodes the rest of the record number in a fixed width.
#ifndef ADDRESSBOOK_BENCH_BOOK_DATA_H
#define ADDRESSBOOK_BENCH_BOOK_DATA_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"
#include "records/ExtPersonType.h"

using namespace addressbook;

namespace bookdata {

enum class Order { Random, Sorted, Reverse };

// "random", "sorted" or "reverse"; nullopt for anything else.
std::optional<Order> parseOrder(std::string_view name);
const char* orderName(Order order);

class BookGenerator {
public:
    BookGenerator(std::size_t count, std::uint64_t seed);

    std::size_t size() const { return count_; }

    // The record numbers 0..count-1 in the book's order.
    std::vector<std::uint32_t> sequence(Order order) const;

    // Record number `index` (0 <= index < count); fixtures::appendRecord()
    // writes its lines of the data file.
    fixtures::Entry record(std::uint32_t index) const;

    // The last name of record `index`, for the listings by last name.
    std::string lastName(std::uint32_t index) const;

private:
    // The point of the key space that record `index` occupies.
    std::uint64_t keyPoint(std::uint32_t index) const;
    void names(std::uint64_t point, std::string& first, std::string& last) const;

    std::size_t count_;
    std::uint64_t seed_;
    std::size_t suffixPairs_;  // letter pairs in every last-name suffix
    std::uint64_t capacity_;   // number of distinct keys at that width
    std::uint64_t stride_;     // coprime to capacity_
};

// The whole data file of `count` records in `order`, as one string.
std::string dataFile(std::size_t count, Order order, std::uint64_t seed);

// The entries of the book in `order`, ready for insertion.
std::vector<ExtPersonType> entries(std::size_t count, Order order, std::uint64_t seed);

}  // namespace bookdata

#endif  // ADDRESSBOOK_BENCH_BOOK_DATA_H
