// A generated book in the order the program saves it: record i holds the
// names F<i> L<i> (six digits each, so name order is number order), and the
// records follow the pre-order of the balanced tree over their keys, so that
// a session that loads and saves it gives it back byte for byte.
#ifndef ADDRESSBOOK_TESTS_BALANCED_BOOK_H
#define ADDRESSBOOK_TESTS_BALANCED_BOOK_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline std::string recordOf(int index) {
    static const char* const kStatus[] = {"Friend", "Family", "Business"};
    char text[256];
    const int length =
        std::snprintf(text, sizeof text,
                      "F%06d L%06d\n%d %d %d\n%d Main Street\nCity%d\nST\n%05d\n555-%04d\n%s\n",
                      index, index, index % 12 + 1, index % 28 + 1, 1940 + index % 60, index,
                      index % 1000, index % 100000, index % 10000, kStatus[index % 3]);
    return {text, static_cast<std::size_t>(length)};
}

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
