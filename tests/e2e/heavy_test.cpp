// Large inputs: 64 MiB answer lines, 10^5 menu answers in one input, and a
// data file of 10^6 records. Each run must end normally with the exact
// output, and its peak memory must stay within a few times the size of
// what it was given.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kLongLine = 64 * kMiB;

// Peak memory within `factor` times the input (standard input and data
// file together) plus 64 MiB for the program itself.
void expectModestMemory(const RunResult& run, std::size_t inputBytes, std::size_t factor = 4) {
    if (!measuresMemory()) {
        return;
    }
    testing::Test::RecordProperty("peak_rss_kib", std::to_string(run.peakRssKiB));
    testing::Test::RecordProperty("input_bytes", std::to_string(inputBytes));
    const auto limitKiB = static_cast<long>((factor * inputBytes + 64 * kMiB) / 1024);
    EXPECT_LT(run.peakRssKiB, limitKiB)
        << "peak RSS " << run.peakRssKiB << " KiB for " << inputBytes << " bytes of input";
}

// A stored entry is a tree node of eight strings, some 400 bytes in all,
// against some 80 bytes of record in the data file; so a book in memory
// may take over five times its file.
constexpr std::size_t kBookFactor = 6;

// One long answer: what follows the loaded book's first menu, what the
// program prints for it up to the final save, and the book saved. Built
// only when its test runs, so that listing the tests stays cheap.
struct LongAnswer {
    std::string typed;
    std::string printed;
    std::vector<Entry> saved;
    std::string said = "";  // standard error
};

struct LongAnswerCase {
    std::string name;
    LongAnswer (*build)();
};

// Shown by name in test listings and failure messages.
void PrintTo(const LongAnswerCase& value, std::ostream* out) { *out << value.name; }

std::string letters() { return std::string(kLongLine, 'q'); }

Entry withLongStatus() {
    Entry entry = person("Bob", "Moe");
    entry.status = letters();
    return entry;
}

const std::vector<LongAnswerCase> kLongAnswers = {
    {"status_listing",
     [] {
         return LongAnswer{
             "5\n" + letters() + "\n8\n", menu() + kStatusPrompt + menu(), {kAnnBornInJuly}};
     }},
    {"lastname_listing",
     [] {
         return LongAnswer{
             "3\n" + letters() + "\n8\n", menu() + kLastnamePrompt + menu(), {kAnnBornInJuly}};
     }},
    {"delete_last_name",
     [] {
         return LongAnswer{"7\n" + letters() + "\nAnn\n8\n",
                           menu() + kLastNamePrompt + kFirstNamePrompt + menu(),
                           {kAnnBornInJuly},
                           noEntryFor("Ann", letters())};
     }},
    {"status_added_then_listed",
     [] {
         const Entry bob = withLongStatus();
         return LongAnswer{add(bob) + "5\n" + bob.status + "\n8\n",
                           menu() + kAddPrompts + menu() + kStatusPrompt + block(bob) + menu(),
                           {kAnnBornInJuly, bob}};
     }},
    {"first_name_refused_as_two_words",
     [] {
         return LongAnswer{"6\n" + letters() + " " + letters() + "\n",
                           menu() + kFirstNamePrompt + kOneWord + kFirstNamePrompt,
                           {kAnnBornInJuly}};
     }},
    {"option_of_digits_out_of_range",
     [] {
         return LongAnswer{std::string(kLongLine, '7') + "\n8\n",
                           menu() + kNotNumber + kOption,
                           {kAnnBornInJuly}};
     }},
    {"option_of_letters",
     [] {
         return LongAnswer{letters() + "\n8\n", menu() + kNotNumber + kOption, {kAnnBornInJuly}};
     }},
    // Leading zeros and blanks do not count towards the range.
    {"option_of_zeros_then_1",
     [] {
         return LongAnswer{std::string(kLongLine, '0') + "1\n8\n",
                           menu() + block(kAnnBornInJuly) + menu(),
                           {kAnnBornInJuly}};
     }},
    {"option_after_blanks",
     [] {
         return LongAnswer{std::string(kLongLine, ' ') + "1\n8\n",
                           menu() + block(kAnnBornInJuly) + menu(),
                           {kAnnBornInJuly}};
     }},
    {"option_1_then_letters",
     [] {
         return LongAnswer{std::string("1").append(letters()) + "\n8\n",
                           menu() + block(kAnnBornInJuly) + menu(),
                           {kAnnBornInJuly}};
     }},
    {"month_listing_digits",
     [] {
         return LongAnswer{
             "4\n" + std::string(kLongLine, '7') + "\n7\n8\n",
             menu() + kMonthPrompt + kNotNumber + kMonthPrompt + block(kAnnBornInJuly) + menu(),
             {kAnnBornInJuly}};
     }},
    {"month_listing_zeros_then_7",
     [] {
         return LongAnswer{"4\n" + std::string(kLongLine, '0') + "7\n8\n",
                           menu() + kMonthPrompt + block(kAnnBornInJuly) + menu(),
                           {kAnnBornInJuly}};
     }},
};

class HeavyLongLine : public testing::TestWithParam<LongAnswerCase> {};

TEST_P(HeavyLongLine, IsReadWholeAndAnsweredAsAnyOtherLine) {
    const LongAnswer answer = GetParam().build();
    const std::string data = record(kAnnBornInJuly);
    const RunResult run = runOnce(data, answer.typed);
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_TRUE(sameBytes(run.err, answer.said));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    EXPECT_TRUE(sameBytes(run.out, session(answer.printed)));
    ASSERT_TRUE(run.data.has_value());
    EXPECT_TRUE(sameBytes(*run.data, records(answer.saved)));
    // Here only an added entry changes the book; nothing else writes it.
    EXPECT_EQ(run.dataLeftAlone, records(answer.saved) == data);
    expectModestMemory(run, answer.typed.size() + data.size());
}

INSTANTIATE_TEST_SUITE_P(Input, HeavyLongLine, testing::ValuesIn(kLongAnswers),
                         [](const testing::TestParamInfo<LongAnswerCase>& info) {
                             return info.param.name;
                         });

TEST(HeavyMenu, AHundredThousandAnswersInOnePipedInput) {
    // Ignored numbers, refused answers and empty lines, in turn, then the
    // end of the input.
    const std::vector<std::pair<std::string, std::string>> cycle = {
        {"9", menu()},
        {"x", kNotNumber + kOption},
        {"", kEnterValue + kOption},
        {" 0", menu()},
    };
    constexpr std::size_t kAnswers = 100000;
    std::string typed;
    std::string dialogue = menu();
    for (std::size_t i = 0; i < kAnswers; ++i) {
        const auto& [answer, reply] = cycle[i % cycle.size()];
        typed += answer + "\n";
        dialogue += reply;
    }
    const std::string data = record(kAnnBornInJuly);
    const RunResult run = runOnce(data, typed);
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_TRUE(sameBytes(run.out, session(dialogue)));
    EXPECT_EQ(run.data, data);
    expectModestMemory(run, typed.size() + data.size());
}

// Person `number` of a large book, its names zero-padded to seven digits,
// so that names sort as numbers do.
Entry numbered(std::size_t number) {
    const std::string n = fixtures::padded(number, 7);
    Entry e = person("F" + n, "L" + n, static_cast<int>(number % 12) + 1,
                     number % 3 == 0 ? "friend" : "work");
    e.street = std::to_string(number % 9973) + " Main Street";
    e.city = "City" + std::to_string(number % 101);
    e.state = "ST";
    e.zip = std::to_string(10000 + number % 90000);
    e.day = static_cast<int>(number % 28) + 1;
    e.year = 1900 + static_cast<int>(number % 120);
    e.phone = "555-" + n;
    return e;
}

constexpr std::size_t kRecords = 1000000;

TEST(HeavyDataFile, AMillionRecordsInNameOrderAreSavedByteForByte) {
    // Sorted records make the tree a chain a million deep, whose pre-order
    // is the file's own order, and both listings show that order too. The
    // entry added and deleted makes the book one to save.
    std::string data;
    std::string listed;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const Entry entry = numbered(i);
        data += record(entry);
        listed += block(entry);
    }
    const RunResult run = runOnce(data, addAndDelete() + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_TRUE(
        sameBytes(run.out, session(kAddedAndDeleted + menu() + listed + menu() + listed + menu())));
    EXPECT_FALSE(run.dataLeftAlone) << "the book was not saved";
    ASSERT_TRUE(run.data.has_value());
    EXPECT_TRUE(sameBytes(*run.data, data));
    expectModestMemory(run, data.size(), kBookFactor);
}

TEST(HeavyDataFile, AMillionRecordsInMixedOrderReloadToTheSameFile) {
    // A fixed pseudo-random order: the listing must come out sorted, the
    // saved file must start with the first record read (the root), and
    // loading the saved file must give it back unchanged.
    std::vector<std::size_t> order(kRecords);
    for (std::size_t i = 0; i < kRecords; ++i) {
        order[i] = i;
    }
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (std::size_t i = kRecords - 1; i > 0; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(order[i], order[(state >> 33) % (i + 1)]);
    }
    std::string data;
    for (const std::size_t number : order) {
        data += record(numbered(number));
    }
    std::string listed;
    for (std::size_t i = 0; i < kRecords; ++i) {
        listed += block(numbered(i));
    }

    // Each session adds and deletes an entry, so that each saves.
    Sandbox sandbox;
    sandbox.writeData(data);
    const RunResult first = sandbox.run(addAndDelete() + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(first));
    EXPECT_FALSE(first.dataLeftAlone) << "the book was not saved";
    EXPECT_TRUE(sameBytes(first.out, session(kAddedAndDeleted + menu() + listed + menu())));
    ASSERT_TRUE(first.data.has_value());
    EXPECT_EQ(first.data->size(), data.size());
    const std::string root = record(numbered(order[0]));
    EXPECT_EQ(first.data->substr(0, root.size()), root);
    expectModestMemory(first, data.size(), kBookFactor);

    const std::string saved = *first.data;
    const RunResult second = sandbox.run(addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(second));
    EXPECT_FALSE(second.dataLeftAlone) << "the book was not saved";
    EXPECT_EQ(second.out, session(kAddedAndDeleted + menu()));
    ASSERT_TRUE(second.data.has_value());
    EXPECT_TRUE(sameBytes(*second.data, saved));
    expectModestMemory(second, saved.size(), kBookFactor);
}

}  // namespace
}  // namespace e2e
