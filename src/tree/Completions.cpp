#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/AddressType.h"
#include "records/ExtPersonType.h"
#include "tree/EntryTree.h"
#include "tree/TreeWalk.h"

namespace addressbook {
namespace {

// The distinct values that `field` gives for the entries `match` accepts,
// kept when they start with `prefix`, sorted.
template <typename Field, typename Match>
std::vector<std::string> distinctStartingWith(const TreeNode* top, std::string_view prefix,
                                              Field&& field, Match&& match) {
    std::vector<std::string> values;
    walkInOrder(top, [&](const TreeNode& node) {
        if (!match(node.entry)) {
            return;
        }
        std::string value = field(node.entry);
        if (value.starts_with(prefix)) {
            values.push_back(std::move(value));
        }
    });
    // Name-key order is not the order of the last names alone ("Lee\x1b"
    // sorts before "Lee" as a key), so sort whatever the walk gave.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

bool any(const ExtPersonType&) { return true; }

}  // namespace

std::vector<std::string> EntryTree::lastNamesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, [](const ExtPersonType& e) { return e.getLastName(); }, any);
}

std::vector<std::string> EntryTree::statusesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, [](const ExtPersonType& e) { return e.getStatus(); }, any);
}

std::vector<std::string> EntryTree::citiesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, [](const ExtPersonType& e) { return e.getAddress().getCity(); }, any);
}

std::vector<std::string> EntryTree::statesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, [](const ExtPersonType& e) { return e.getAddress().getState(); }, any);
}

std::vector<std::string> EntryTree::firstNamesStartingWith(const std::string& lastName,
                                                           std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, [](const ExtPersonType& e) { return e.getFirstName(); },
        [&lastName](const ExtPersonType& e) { return e.hasLastName(lastName); });
}
}  // namespace addressbook
