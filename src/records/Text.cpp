/*
 * Compares and scans raw text through views, so that neither function has to build a string.
 */
#include "records/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace addressbook {
int compareJoined(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    std::size_t ia = 0;
    std::size_t ib = 0;
    std::string_view ra;
    std::string_view rb;
    for (;;) {
        // A loop, since empty pieces count for nothing: {"", "ab"} equals {"ab"}.
        while (ra.empty() && ia < a.size()) {
            ra = a[ia++];
        }
        while (rb.empty() && ib < b.size()) {
            rb = b[ib++];
        }
        if (ra.empty() || rb.empty()) {
            // A side that runs out first is a prefix of the other.
            return static_cast<int>(!ra.empty()) - static_cast<int>(!rb.empty());
        }
        const std::size_t run = std::min(ra.size(), rb.size());
        // memcmp orders bytes as unsigned, as std::string::compare does: "Lee " and "Leeds" share
        // a run of 4, in which ' ' puts the first ahead of 'd'.
        if (const int order = std::memcmp(ra.data(), rb.data(), run); order != 0) {
            return order;
        }
        ra.remove_prefix(run);
        rb.remove_prefix(run);
    }
}

std::optional<std::int32_t> scanInt32(std::string_view& text) {
    // A cursor apart from `text`, so that both failures leave `text` as it was.
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end && isBlankByte(*at)) {
        ++at;
    }
    // from_chars takes a '-' but no '+', so a '+' is passed over here.
    if (at < end && *at == '+' && ++at < end && *at == '-') {
        // Passed on, "+-5" would be read as -5.
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(at, end, value);
    if (error != std::errc()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return value;
}
}  // namespace addressbook
