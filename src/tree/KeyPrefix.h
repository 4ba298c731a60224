// The first bytes of a name key as a number, for the bulk builds' sorts.
#ifndef ADDRESSBOOK_TREE_KEYPREFIX_H
#define ADDRESSBOOK_TREE_KEYPREFIX_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// Eight bytes of `key` from `start` as a big-endian number, zero-padded:
// two prefixes that differ order their keys as the keys themselves do, so
// most comparisons of a sort never look at the keys.
inline std::uint64_t keyPrefixOf(std::string_view key, std::size_t start) {
    std::uint64_t prefix = 0;
    for (std::size_t i = start; i < start + 8; ++i) {
        const auto byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0U;
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

#endif  // ADDRESSBOOK_TREE_KEYPREFIX_H
