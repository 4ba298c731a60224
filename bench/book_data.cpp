/*
 * Makes reproducible address-book records by pure arithmetic on a record number, so one record can
 * be computed without building the others. The BookGenerator constructor picks a key space large
 * enough for the book; keyPoint() then sends a record number to its own point there, and names()
 * and record() read the names and the remaining fields off that point. sequence() decides only the
 * order in which record numbers are visited. dataFile() and entries() walk that sequence and turn
 * each record into file text or tree entries. The generator is not changed after construction, so
 * its methods may be called in any order.
 */
#include "book_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "entries.h"

using namespace addressbook;

namespace bookdata {
namespace {

// Surnames of five to eight letters; none is a prefix of another, which the
// distinct-key argument in the header relies on (checked at start).
constexpr std::array<std::string_view, 100> kSurnames = {
    "Adams",    "Alvarez",  "Anderson", "Bailey",   "Barnes",   "Bennett",  "Brooks",  "Bryant",
    "Butler",   "Campbell", "Carter",   "Castillo", "Chavez",   "Coleman",  "Collins", "Cooper",
    "Dawson",   "Edwards",  "Evans",    "Fisher",   "Flores",   "Foster",   "Garcia",  "Gibson",
    "Gomez",    "Gonzales", "Graham",   "Griffin",  "Hamilton", "Harris",   "Hayes",   "Hughes",
    "Jackson",  "Jenkins",  "Johnson",  "Jordan",   "Kelly",    "Kennedy",  "Lawson",  "Lopez",
    "Marshall", "Martinez", "Mendoza",  "Meyer",    "Miller",   "Mitchell", "Morales", "Morgan",
    "Murphy",   "Myers",    "Nelson",   "Nguyen",   "Ortiz",    "Owens",    "Palmer",  "Parker",
    "Patel",    "Perez",    "Perry",    "Peterson", "Phillips", "Powell",   "Price",   "Ramirez",
    "Reyes",    "Richards", "Rivera",   "Roberts",  "Robinson", "Rodgers",  "Rogers",  "Russell",
    "Sanders",  "Santos",   "Schmidt",  "Simmons",  "Stewart",  "Sullivan", "Taylor",  "Thompson",
    "Torres",   "Turner",   "Walker",   "Wallace",  "Warren",   "Watson",   "Wheeler", "White",
    "Williams", "Wilson",   "Wright",   "Young",    "Zimmer",   "Quinn",    "Dixon",   "Holland",
    "Vaughn",   "Fleming",  "Sherman",  "Hoffman",
};

// Distinct first names of five to nine letters.
constexpr std::array<std::string_view, 100> kFirstNames = {
    "Aaron",    "Abigail", "Adrian",   "Alexander", "Alice",     "Amanda",    "Amelia",
    "Andrew",   "Angela",  "Anthony",  "Ashley",    "Audrey",    "Benjamin",  "Brandon",
    "Brenda",   "Caleb",   "Camila",   "Carlos",    "Caroline",  "Charles",   "Chloe",
    "Claire",   "Daniel",  "David",    "Deborah",   "Dennis",    "Diana",     "Dorothy",
    "Dylan",    "Edward",  "Eleanor",  "Elijah",    "Elizabeth", "Emily",     "Emma",
    "Ethan",    "Evelyn",  "Felix",    "Fiona",     "Frances",   "Gabriel",   "George",
    "Grace",    "Hannah",  "Harper",   "Henry",     "Isaac",     "Isabella",  "Jacob",
    "James",    "Jasmine", "Jason",    "Jennifer",  "Jessica",   "Jonathan",  "Joseph",
    "Joshua",   "Julia",   "Justin",   "Katherine", "Kevin",     "Laura",     "Lauren",
    "Leonard",  "Lillian", "Lucas",    "Madison",   "Margaret",  "Maria",     "Matthew",
    "Megan",    "Melissa", "Michael",  "Natalie",   "Nathan",    "Nicholas",  "Nicole",
    "Oliver",   "Olivia",  "Patrick",  "Rachel",    "Rebecca",   "Richard",   "Robert",
    "Samantha", "Samuel",  "Sarah",    "Sebastian", "Sophia",    "Stephanie", "Steven",
    "Thomas",   "Timothy", "Victoria", "Vincent",   "William",   "Zachary",   "Harold",
    "Gloria",   "Walter",
};

// The address and status lists feed only Random::pick(), so a repeated item would not endanger the
// distinct keys. Changing a list's length or order does change the generated books, because each
// draw is reduced modulo the length.
constexpr std::array<std::string_view, 24> kStreetNames = {
    "Maple", "Oak",    "Pine",   "Cedar",  "Elm",      "Washington", "Lake",    "Hill",
    "Park",  "Main",   "Church", "Sunset", "Highland", "Ridge",      "Lincoln", "Jefferson",
    "River", "Spring", "Willow", "Walnut", "Chestnut", "Meadow",     "Forest",  "Valley",
};

constexpr std::array<std::string_view, 10> kStreetTypes = {
    "Street", "Avenue", "Road", "Lane", "Drive", "Court", "Boulevard", "Way", "Place", "Terrace",
};

constexpr std::array<std::string_view, 32> kCities = {
    "Springfield", "Riverside", "Franklin",   "Greenville", "Bristol", "Clinton",      "Fairview",
    "Salem",       "Madison",   "Georgetown", "Arlington",  "Ashland", "Burlington",   "Manchester",
    "Oxford",      "Clayton",   "Dayton",     "Jackson",    "Milton",  "Newport",      "Auburn",
    "Dover",       "Hudson",    "Kingston",   "Lebanon",    "Marion",  "Mount Vernon", "Oakland",
    "Princeton",   "Quincy",    "Richmond",   "Winchester",
};

constexpr std::array<std::string_view, 50> kStates = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL",
    "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI",
    "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY",
};

constexpr std::array<std::string_view, 7> kStatuses = {
    "friend", "family", "work", "colleague", "neighbor", "business", "school",
};

// One letter pair of a last-name suffix encodes a base-100 digit.
constexpr std::string_view kConsonants = "bcdfghjklmnprstvwxyz";
constexpr std::string_view kVowels = "aeiou";
// Both letter strings ascend alphabetically, so a larger digit always gives a later letter pair;
// sequence() needs this to compare suffixes as numbers.
constexpr std::uint64_t kPairValues = 100;
// Keeps digit / 5 within the 20 consonants for every digit from 0 to 99.
static_assert(kConsonants.size() * kVowels.size() == kPairValues);

// Gives the same result as the first next() of a Random seeded with x. Each step can be undone, so
// different inputs never share an output.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A small deterministic generator (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, bound) for test data.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // The list must not be empty, since below() takes a remainder by its size.
    template <typename List>
    std::string_view pick(const List& list) {
        return list[below(list.size())];
    }

private:
    std::uint64_t state_;
};

// Pads with leading zeros up to width but never cuts: 42 at width 5 becomes "00042", while a
// longer number is written whole.
void appendNumber(std::string& out, std::uint64_t value, int width = 0) {
    // A 64-bit value has at most 20 decimal digits, so to_chars cannot run out of room. It writes
    // no terminator, hence the explicit end pointer below.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    if (length < width) {
        out.append(static_cast<std::size_t>(width - length), '0');
    }
    out.append(digits, result.ptr);
}

void checkLists() {
    const auto anyEmpty = [](const auto& list) {
        return std::any_of(list.begin(), list.end(), [](std::string_view s) { return s.empty(); });
    };
    // An array given fewer names than its declared size is filled up with empty views, which would
    // otherwise pass as names.
    if (anyEmpty(kSurnames) || anyEmpty(kFirstNames)) {
        throw std::logic_error("a name list is not full");
    }
    // Tests each pair both ways, since being a prefix is one-sided; equal surnames are caught too.
    // With "Lee" and "Leeba" in the list, "Lee" ranks first, yet "Leezi" sorts after "Leebaba", so
    // the ranking in sequence() would not match the real key order.
    for (std::size_t i = 0; i < kSurnames.size(); ++i) {
        for (std::size_t j = 0; j < kSurnames.size(); ++j) {
            if (i != j && kSurnames[j].starts_with(kSurnames[i])) {
                throw std::logic_error("surname list is not prefix-free");
            }
        }
    }
    for (std::size_t i = 0; i < kFirstNames.size(); ++i) {
        for (std::size_t j = i + 1; j < kFirstNames.size(); ++j) {
            if (kFirstNames[i] == kFirstNames[j]) {
                throw std::logic_error("first-name list has a repeat");
            }
        }
    }
}

}  // namespace

// The match is exact and case-sensitive. Keep the spellings in step with orderName().
std::optional<Order> parseOrder(std::string_view name) {
    if (name == "random") {
        return Order::Random;
    }
    if (name == "sorted") {
        return Order::Sorted;
    }
    if (name == "reverse") {
        return Order::Reverse;
    }
    return std::nullopt;
}

const char* orderName(Order order) {
    switch (order) {
        case Order::Random:
            return "random";
        case Order::Sorted:
            return "sorted";
        case Order::Reverse:
            return "reverse";
    }
    // Reached only by a value outside the enumerators, such as one cast from an unexpected
    // integer.
    return "?";
}

BookGenerator::BookGenerator(std::size_t count, std::uint64_t seed)
    : count_(count), seed_(seed), suffixPairs_(1) {
    checkLists();
    // Record numbers are 32-bit, and the limit also lets the 32-bit loop counter in sequence()
    // reach count_ without wrapping round.
    if (count > 0xFFFFFFFFULL) {
        throw std::length_error("at most 2^32 - 1 records");
    }
    const std::uint64_t base = kSurnames.size() * kFirstNames.size();
    capacity_ = base * kPairValues;
    // Adds letter pairs until every record has a key: 1,000,000 records fit with one pair,
    // 1,000,001 need two (capacity 10^8), and the largest allowed count needs three (10^10). Books
    // with the same seed and the same capacity agree on every record number they share.
    while (capacity_ < count_) {
        ++suffixPairs_;
        capacity_ *= kPairValues;
    }
    stride_ = static_cast<std::uint64_t>(static_cast<double>(capacity_) * 0.6180339887498949);
    // The capacity is a power of ten, so the stride must be odd and not a multiple of 5; at most
    // three steps get there. For a capacity of 1,000,000 the starting value 618,033 already
    // qualifies.
    while (std::gcd(stride_, capacity_) != 1) {
        ++stride_;
    }
}

// Distinct indices give distinct points only while index stays below the capacity, which index <
// count_ ensures.
std::uint64_t BookGenerator::keyPoint(std::uint32_t index) const {
    // Spread the records over the whole key space with a bijection of
    // [0, capacity): multiplication by a stride coprime to it (near the
    // golden section of the capacity, so neighbours land far apart), plus a
    // seeded offset.
    __extension__ using Wide = unsigned __int128;
    // At a capacity of 10^10 the product can exceed 64 bits, and a wrapped product would break the
    // one-to-one mapping. With capacity 1,000,000, record 2 lies 1,236,066 mod 1,000,000 = 236,066
    // past the offset.
    const Wide product = static_cast<Wide>(index) * stride_ + mix(seed_) % capacity_;
    return static_cast<std::uint64_t>(product % capacity_);
}

// Peels base-100 digits off the point, lowest first: first name, surname, then suffix pairs. Point
// 123456 gives 56, 34 and 12, which is Joshua Johnson with the pair "di" (12 / 5 = 2, 12 % 5 = 2),
// so "Johnsondi". Points 123400 to 123499 share that last name and differ in the first. sequence()
// decodes points in the same order, so change both together.
void BookGenerator::names(std::uint64_t point, std::string& first, std::string& last) const {
    first.assign(kFirstNames[point % kFirstNames.size()]);
    point /= kFirstNames.size();
    last.assign(kSurnames[point % kSurnames.size()]);
    point /= kSurnames.size();
    for (std::size_t i = 0; i < suffixPairs_; ++i) {
        const std::uint64_t digit = point % kPairValues;
        point /= kPairValues;
        last.push_back(kConsonants[digit / kVowels.size()]);
        last.push_back(kVowels[digit % kVowels.size()]);
    }
}

std::string BookGenerator::lastName(std::uint32_t index) const {
    std::string first;
    std::string last;
    names(keyPoint(index), first, last);
    return last;
}

fixtures::Entry BookGenerator::record(std::uint32_t index) const {
    const std::uint64_t point = keyPoint(index);
    fixtures::Entry r;
    names(point, r.first, r.last);
    // Seeding from the point makes the fields independent of which records were made before. The
    // draws below share one stream, so adding, removing or reordering one changes the fields drawn
    // after it.
    Random random(mix(seed_ ^ mix(point)));
    r.month = static_cast<int>(1 + random.below(12));
    // Stopping at 28 gives a valid day in every month, leap year or not.
    r.day = static_cast<int>(1 + random.below(28));
    // Years run from 1940 to 2005.
    r.year = static_cast<int>(1940 + random.below(66));
    appendNumber(r.street, 1 + random.below(9999));
    r.street.append(1, ' ').append(random.pick(kStreetNames));
    r.street.append(1, ' ').append(random.pick(kStreetTypes));
    r.city.assign(random.pick(kCities));
    r.state.assign(random.pick(kStates));
    appendNumber(r.zip, random.below(100000), 5);
    r.phone.assign("555-");
    appendNumber(r.phone, random.below(1000), 3);
    r.phone.append(1, '-');
    appendNumber(r.phone, random.below(10000), 4);
    r.status.assign(random.pick(kStatuses));
    return r;
}

std::vector<std::uint32_t> BookGenerator::sequence(Order order) const {
    std::vector<std::uint32_t> indices(count_);
    std::iota(indices.begin(), indices.end(), 0U);
    if (order == Order::Random) {
        Random random(mix(seed_ + 1));
        // Fisher-Yates shuffle from the back: slot i - 1 receives one of the first i items,
        // possibly its own, and is then final. It is written out because the result of
        // std::shuffle may differ between standard libraries.
        for (std::size_t i = count_; i > 1; --i) {
            std::swap(indices[i - 1], indices[random.below(i)]);
        }
        return indices;
    }
    // Name-key order without building the keys. Surnames are prefix-free,
    // so two keys with different surnames order as the surnames do; with
    // equal surnames the suffixes (same width, pairs in alphabetical order)
    // decide pair by pair, and then, past the blank, the first names. So a
    // key's place is the mixed-radix number (surname rank, suffix pairs
    // from the first, first-name rank).
    const auto ranks = [](const auto& list) {
        std::vector<std::uint32_t> byName(list.size());
        std::iota(byName.begin(), byName.end(), 0U);
        std::sort(byName.begin(), byName.end(),
                  [&list](std::uint32_t a, std::uint32_t b) { return list[a] < list[b]; });
        std::vector<std::uint64_t> rank(list.size());
        for (std::size_t i = 0; i < byName.size(); ++i) {
            // Inverts the sorted permutation, from position to item into item to position. The
            // lists are not fully alphabetical: "Zimmer" is item 92 but has rank 99.
            rank[byName[i]] = i;
        }
        return rank;
    };
    const std::vector<std::uint64_t> surnameRank = ranks(kSurnames);
    const std::vector<std::uint64_t> firstRank = ranks(kFirstNames);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count_);
    for (std::uint32_t i = 0; i < count_; ++i) {
        std::uint64_t point = keyPoint(i);
        const std::uint64_t first = firstRank[point % kFirstNames.size()];
        point /= kFirstNames.size();
        std::uint64_t place = surnameRank[point % kSurnames.size()];
        point /= kSurnames.size();
        for (std::size_t pair = 0; pair < suffixPairs_; ++pair) {
            // The first suffix pair comes off the point first and so ends up most significant, as
            // it is in the text. Point 123456 has surname rank 38, pair 12 and first-name rank 58,
            // giving place 381258.
            place = place * kPairValues + point % kPairValues;
            point /= kPairValues;
        }
        keyed[i] = {place * kFirstNames.size() + first, i};
    }
    // Places are distinct because points are, so the record number in the pair never has to break
    // a tie.
    std::sort(keyed.begin(), keyed.end());
    if (order == Order::Reverse) {
        std::reverse(keyed.begin(), keyed.end());
    }
    for (std::size_t i = 0; i < count_; ++i) {
        indices[i] = keyed[i].second;
    }
    return indices;
}

std::string dataFile(std::size_t count, Order order, std::uint64_t seed) {
    const BookGenerator generator(count, seed);
    std::string text;
    // A size estimate that saves reallocations; the string still grows if records turn out longer.
    text.reserve(count * 96);
    for (const std::uint32_t index : generator.sequence(order)) {
        fixtures::appendRecord(text, generator.record(index));
    }
    return text;
}

// Uses the same generator and sequence as dataFile(), so equal arguments give the same people in
// the same order.
std::vector<ExtPersonType> entries(std::size_t count, Order order, std::uint64_t seed) {
    const BookGenerator generator(count, seed);
    std::vector<ExtPersonType> result;
    result.reserve(count);
    for (const std::uint32_t index : generator.sequence(order)) {
        result.push_back(fixtures::entryOf(generator.record(index)));
    }
    return result;
}

}  // namespace bookdata
