// Reading data.txt at start: each case is a data file, the book the program
// must show for it (option 1) and the file it must save back once the book
// is changed, or the line at fault for which the program refuses it and
// leaves it alone.
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;
using namespace std::literals;

namespace {

struct Load {
    std::string name;
    std::optional<std::string> data;  // none: no data.txt at all
    std::vector<Entry> listed;        // option 1, in name order
    std::string saved;                // after an entry is added and deleted again
};

// Shown by name in test listings and failure messages.
void PrintTo(const Load& value, std::ostream* out) { *out << value.name; }

// kAnnOfTheReadme's record with its second line replaced by `dateLine`.
std::string annWithDateLine(const std::string& dateLine) {
    return "Ann Lee\n" + dateLine + "\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
}

Entry annBorn(int month, int day, int year) {
    Entry entry = kAnnOfTheReadme;
    entry.month = month;
    entry.day = day;
    entry.year = year;
    return entry;
}

// kAnnOfTheReadme with other names, as the name line gives them.
Entry annNamed(const std::string& first, const std::string& last) {
    Entry entry = kAnnOfTheReadme;
    entry.first = first;
    entry.last = last;
    return entry;
}

std::vector<Load> loadCases() {
    const std::string ann = record(kAnnOfTheReadme);
    const std::string bob = record(kBob);
    Entry blanks{"Ann", "Lee", "  Elm Road  ", " Oakdale",   "CA ",     " ",
                 7,     4,     1990,           "\t555-0101", " friend "};
    Entry bytes{"Ann", "Lee",  "\x01\xff\xc3\xa9", "\x1b[31m", "C\x1a", "\0"s, 7, 4,
                1990,  "\x7f", "\xef\xbb\xbf"};
    Entry empties{"Ann", "Lee", "", "", "", "", 1, 2, 3, "", ""};
    Entry cutAfterStreet{"Ann", "Lee", "Elm Road", "", "", "", 7, 4, 1990, "", ""};
    Entry bobCut{"Bob", "Moe", "", "", "", "", 1, 2, 0, "", ""};
    Entry nameOnly{"Ann", "Lee", "", "", "", "", 0, 0, 0, "", ""};
    return {
        {"missing_file", std::nullopt, {}, ""},
        {"empty_file", "", {}, ""},
        {"only_a_line_end", "\n", {}, ""},
        {"one_record", ann, {kAnnOfTheReadme}, ann},
        {"no_final_line_end", ann.substr(0, ann.size() - 1), {kAnnOfTheReadme}, ann},
        // An empty line ends the book only where nothing but empty lines
        // follows it; the other case is a load error (safety_test.cpp).
        {"blank_line_after_the_last_record", ann + "\n", {kAnnOfTheReadme}, ann},
        {"blank_lines_after_the_last_record",
         ann + bob + "\n\n\n",
         {kAnnOfTheReadme, kBob},
         ann + bob},
        {"only_blank_lines", "\n\n", {}, ""},
        {"empty_text_lines_inside_a_record",
         "Ann Lee\n1 2 3\n\n\n\n\n\n\n" + bob,
         {empties, kBob},
         record(empties) + bob},
        {"ends_after_the_street",
         "Ann Lee\n7 4 1990\nElm Road\n",
         {cutAfterStreet},
         record(cutAfterStreet)},
        {"ends_inside_the_name_line", "Ann Lee", {nameOnly}, record(nameOnly)},
        {"ends_inside_the_second_date_line",
         ann + "Bob Moe\n1 2",
         {kAnnOfTheReadme, bobCut},
         ann + record(bobCut)},
        {"one_word_name_line",
         "Ann\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {annNamed("Ann", "")},
         record(annNamed("Ann", ""))},
        {"runs_of_white_space_on_the_name_line",
         " \t Ann \v\f Lee \t\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {kAnnOfTheReadme},
         ann},
        {"date_with_leading_zeros_and_blanks",
         annWithDateLine("07  04 1990"),
         {kAnnOfTheReadme},
         ann},
        {"date_with_blanks_around", annWithDateLine(" \t7 4 1990 "), {kAnnOfTheReadme}, ann},
        {"date_with_signs",
         annWithDateLine("-7 +4 +1990"),
         {annBorn(-7, 4, 1990)},
         annWithDateLine("-7 4 1990")},
        {"date_at_the_int32_limits",
         annWithDateLine("2147483647 -2147483648 0"),
         {annBorn(2147483647, -2147483647 - 1, 0)},
         annWithDateLine("2147483647 -2147483648 0")},
        {"date_line_empty", annWithDateLine(""), {annBorn(0, 0, 0)}, annWithDateLine("0 0 0")},
        {"date_line_of_blanks",
         annWithDateLine(" \t "),
         {annBorn(0, 0, 0)},
         annWithDateLine("0 0 0")},
        {"date_line_short", annWithDateLine("7 4"), {annBorn(7, 4, 0)}, annWithDateLine("7 4 0")},
        {"date_line_of_one_number",
         annWithDateLine("7"),
         {annBorn(7, 0, 0)},
         annWithDateLine("7 0 0")},
        {"blanks_in_text_lines_are_kept",
         "Ann Lee\n7 4 1990\n  Elm Road  \n Oakdale\nCA \n \n\t555-0101\n friend \n",
         {blanks},
         record(blanks)},
        {"any_bytes_in_text_lines",
         "Ann Lee\n7 4 1990\n\x01\xff\xc3\xa9\n\x1b[31m\nC\x1a\n\0\n\x7f\n\xef\xbb\xbf\n"s,
         {bytes},
         record(bytes)},
    };
}
class DataFile : public testing::TestWithParam<Load> {};

TEST_P(DataFile, LoadsAsTheBookAndSavesItBack) {
    const Load& load = GetParam();
    const RunResult run = runOnce(load.data, lines({"1"}) + addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks(load.listed) + kAddedAndDeleted + menu()));
    EXPECT_EQ(run.data, load.saved);
}

// However far the file is from the form a save gives it, a session that
// adds and deletes nothing leaves it as it is, or missing.
TEST_P(DataFile, LoadsAsTheBookAndIsLeftAsItIsWhenNothingChanges) {
    const Load& load = GetParam();
    const RunResult run = runOnce(load.data, lines({"1", "8"}));
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks(load.listed) + menu()));
    EXPECT_EQ(run.data, load.data);
}

INSTANTIATE_TEST_SUITE_P(Load, DataFile, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<Load>& info) { return info.param.name; });

// A data file the next save could not write back as it was read.
struct Refused {
    std::string name;
    std::string data;    // data.txt, as the platform's text file
    std::string reason;  // after "Error: Could not load data.txt: "
};

void PrintTo(const Refused& value, std::ostream* out) { *out << value.name; }

const std::string kNameFault = "a name must be one or two words";
const std::string kDateFault = "a date must be three numbers";
const std::string kRangeFault = "a date number must be between -2147483648 and 2147483647";

// kAnnOfTheReadme's record with its first line replaced by `nameLine`.
std::string annWithNameLine(const std::string& nameLine) {
    return nameLine + "\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
}

// `text` without its line number `line` (1-based).
std::string withoutLine(const std::string& text, int line) {
    std::size_t start = 0;
    for (int at = 1; at < line; ++at) {
        start = text.find('\n', start) + 1;
    }
    return text.substr(0, start) + text.substr(text.find('\n', start) + 1);
}

// 3 KB of a PNG picture: its signature and header chunk, then bytes of any
// kind, line feeds and blanks among them, the same on every run.
std::string aPicture() {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0"s);
    std::mt19937 random(2024);
    while (bytes.size() < 3072) {
        bytes += static_cast<char>(random() >> 24);
    }
    return bytes;
}

std::vector<Refused> refusedCases() {
    const std::string ann = record(kAnnOfTheReadme);
    const std::string bob = record(kBob);
    return {
        {"three_words_on_the_name_line", annWithNameLine("Mary Ann Lee"), "line 1: " + kNameFault},
        {"a_third_word_after_a_tab", bob + annWithNameLine("Ann\tLee\tJr"),
         "line 9: " + kNameFault},
        {"a_name_line_of_blanks", bob + annWithNameLine(" \t "), "line 9: " + kNameFault},
        {"date_as_listed", annWithDateLine("7/4/1990"), "line 2: " + kDateFault},
        {"date_word_first", annWithDateLine("July 4 1990"), "line 2: " + kDateFault},
        {"date_word_in_the_middle", annWithDateLine("7 x 1990"), "line 2: " + kDateFault},
        {"date_with_trailing_text", bob + annWithDateLine("7 4 1990 AD"), "line 10: " + kDateFault},
        {"date_with_a_fourth_number", annWithDateLine("7 4 1990 5"), "line 2: " + kDateFault},
        {"date_with_commas", annWithDateLine("7,4,1990"), "line 2: " + kDateFault},
        {"date_sign_without_digit", annWithDateLine("7 - 4 1990"), "line 2: " + kDateFault},
        {"date_out_of_range", annWithDateLine("7 2147483648 1990"), "line 2: " + kRangeFault},
        {"date_far_below_the_range", annWithDateLine("-99999999999 4 1990"),
         "line 2: " + kRangeFault},
        // A line missing shifts the lines after it into the wrong fields;
        // the shift shows where a name or a date cannot be what it is.
        {"a_record_missing_its_status", withoutLine(ann, 8) + bob + record(kCarl),
         "line 9: " + kNameFault},
        {"a_record_missing_its_date", withoutLine(ann, 2) + bob, "line 2: " + kDateFault},
        {"a_fault_after_many_records",
         records({kBob, kCarl, kAnnOfTheReadme, kBob}) + "Ann Lee\n1 2 3 4\n",
         "line 34: " + kDateFault},
        // The save could keep only one of them. Of several, the one named
        // is the one whose second record comes first in the file.
        {"a_repeated_name", ann + record(annBorn(1, 1, 2000)) + bob,
         "line 9: a second entry for Ann Lee (the first is at line 1)"},
        {"the_repeat_seen_first", records({kBob, kAnnOfTheReadme, kCarl, kAnnOfTheReadme, kBob}),
         "line 25: a second entry for Ann Lee (the first is at line 9)"},
        {"a_repeated_name_with_other_blanks", bob + ann + annWithNameLine(" Ann\t\tLee"),
         "line 17: a second entry for Ann Lee (the first is at line 9)"},
        // The lines are read first, the names compared once all are sound.
        {"a_line_at_fault_after_a_repeated_name", ann + ann + annWithDateLine("7 4 x"),
         "line 18: " + kDateFault},
        // Saved first, the name would lose its mark to the next load.
        {"a_second_byte_order_mark_before_the_first_name", "\xEF\xBB\xBF\xEF\xBB\xBF" + ann,
         "line 1: a name must not begin with a byte-order mark"},
        // The signature's CR LF is a line end (CR CR LF on Windows, one
        // too): "\x89PNG" is a one-word name and the next line, a Ctrl-Z,
        // no date.
        {"a_picture", aPicture(), "line 2: " + kDateFault},
    };
}

class RefusedDataFile : public testing::TestWithParam<Refused> {};

TEST_P(RefusedDataFile, IsRefusedAtTheLineAtFaultAndLeftAlone) {
    const Refused& refused = GetParam();
    Sandbox sandbox;
    sandbox.writeData(refused.data);
    const RunResult run = sandbox.run(lines({"1", "8"}));
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: Could not load data.txt: " + refused.reason + "\n");
    ASSERT_TRUE(run.rawData);
    EXPECT_TRUE(sameBytes(*run.rawData, platformText(refused.data)));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
}

INSTANTIATE_TEST_SUITE_P(Load, RefusedDataFile, testing::ValuesIn(refusedCases()),
                         [](const testing::TestParamInfo<Refused>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace e2e
