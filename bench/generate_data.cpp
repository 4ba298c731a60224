// generate_data N ORDER [SEED] > data.txt
//
// Writes an address-book data file of N records with distinct name keys to
// standard output. ORDER is random, sorted (ascending name key) or reverse
// (descending name key); the three orders hold the same records. The output
// depends only on N, ORDER and SEED (default 1).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "book_data.h"

namespace {

int usage() {
    std::fputs("usage: generate_data N random|sorted|reverse [SEED] > data.txt\n", stderr);
    return EXIT_FAILURE;
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool writeAll(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        return usage();
    }
    const auto count = parseNumber<std::size_t>(argv[1]);
    const auto order = bookdata::parseOrder(argv[2]);
    const auto seed = argc == 4 ? parseNumber<std::uint64_t>(argv[3]) : std::uint64_t{1};
    if (!count || !order || !seed) {
        return usage();
    }
    try {
        const bookdata::BookGenerator generator(*count, *seed);
        std::string chunk;
        constexpr std::size_t kChunk = 1 << 20;
        chunk.reserve(kChunk + 512);
        for (const std::uint32_t index : generator.sequence(*order)) {
            fixtures::appendRecord(chunk, generator.record(index));
            if (chunk.size() >= kChunk) {
                if (!writeAll(chunk)) {
                    std::perror("generate_data: write");
                    return EXIT_FAILURE;
                }
                chunk.clear();
            }
        }
        if (!writeAll(chunk) || std::fflush(stdout) != 0) {
            std::perror("generate_data: write");
            return EXIT_FAILURE;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_data: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
