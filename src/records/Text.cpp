#include "records/Text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace addressbook {
bool containsBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isBlankByte);
}

int compareJoined(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    // Compare the longest run both sides have left in their current pieces,
    // so that neither joined string is ever built.
    std::size_t ia = 0;
    std::size_t ib = 0;
    std::string_view ra = a.empty() ? std::string_view() : a[0];
    std::string_view rb = b.empty() ? std::string_view() : b[0];
    for (;;) {
        while (ra.empty() && ia + 1 < a.size()) {
            ra = a[++ia];
        }
        while (rb.empty() && ib + 1 < b.size()) {
            rb = b[++ib];
        }
        if (ra.empty() || rb.empty()) {
            // A side that runs out first is a prefix of the other.
            return static_cast<int>(!ra.empty()) - static_cast<int>(!rb.empty());
        }
        const std::size_t run = std::min(ra.size(), rb.size());
        if (const int order = std::memcmp(ra.data(), rb.data(), run); order != 0) {
            return order;
        }
        ra.remove_prefix(run);
        rb.remove_prefix(run);
    }
}

std::optional<std::int32_t> scanInt32(std::string_view& text) {
    std::size_t at = 0;
    while (at < text.size() && isBlankByte(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digitsStart = at;
    // Accumulate toward the sign so that the minimum value fits; keep
    // consuming digits after an overflow, as a stream does, then fail.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    bool overflow = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[at] - '0');
            overflow = magnitude > kLimit + 1;
        }
        ++at;
    }
    if (at == digitsStart || overflow || (!negative && magnitude > kLimit)) {
        return std::nullopt;
    }
    text.remove_prefix(at);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void writeText(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeLine(std::ostream& out, std::initializer_list<std::string_view> pieces) {
    // One sentry for the whole line: the data file is written a line at a
    // time, eight million lines for a large book.
    const std::ostream::sentry ready(out);
    if (!ready) {
        return;
    }
    std::streambuf& buffer = *out.rdbuf();
    bool written = true;
    for (const std::string_view piece : pieces) {
        const auto size = static_cast<std::streamsize>(piece.size());
        written = written && buffer.sputn(piece.data(), size) == size;
    }
    written = written && buffer.sputc('\n') != std::streambuf::traits_type::eof();
    if (!written || buffer.pubsync() == -1) {
        out.setstate(std::ios::badbit);
    }
}
}  // namespace addressbook
