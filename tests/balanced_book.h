// A generated book in the order the program saves it: record i holds the
// names F<i> L<i> (six digits each, so name order is number order), and the
// records follow the pre-order of the balanced tree over their keys, so that
// a session that loads and saves it gives it back byte for byte.
#ifndef ADDRESSBOOK_TESTS_BALANCED_BOOK_H
#define ADDRESSBOOK_TESTS_BALANCED_BOOK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace testing_support {

// Person number `index` of a generated book.
inline fixtures::Entry numberedPerson(int index) {
    static const char* const kStatus[] = {"Friend", "Family", "Business"};
    const auto number = static_cast<std::uint64_t>(index);
    fixtures::Entry e =
        fixtures::person("F" + fixtures::padded(number, 6), "L" + fixtures::padded(number, 6),
                         index % 12 + 1, kStatus[index % 3]);
    e.street = std::to_string(index) + " Main Street";
    e.city = "City" + std::to_string(index % 1000);
    e.state = "ST";
    e.zip = fixtures::padded(number % 100000, 5);
    e.day = index % 28 + 1;
    e.year = 1940 + index % 60;
    e.phone = "555-" + fixtures::padded(number % 10000, 4);
    return e;
}

inline std::string recordOf(int index) { return fixtures::record(numberedPerson(index)); }

inline std::string balancedBook(int entries) {
    std::string book;
    book.reserve(static_cast<std::size_t>(entries) * 100);
    std::vector<std::pair<int, int>> ranges{{0, entries}};  // half-open
    while (!ranges.empty()) {
        const auto [low, high] = ranges.back();
        ranges.pop_back();
        if (low < high) {
            const int middle = low + (high - low) / 2;
            book += recordOf(middle);
            ranges.emplace_back(middle + 1, high);  // right after left
            ranges.emplace_back(low, middle);
        }
    }
    return book;
}

}  // namespace testing_support

#endif  // ADDRESSBOOK_TESTS_BALANCED_BOOK_H
