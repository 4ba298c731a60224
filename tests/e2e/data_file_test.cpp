// Reading data.txt at start: each case is a data file, the book the program
// must show for it (option 1) and the file it must save back (option 8).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {
namespace {

struct Load {
    std::string name;
    std::optional<std::string> data;  // none: no data.txt at all
    std::vector<Entry> listed;        // option 1, in name order
    std::string saved;
};

// Shown by name in test listings and failure messages.
void PrintTo(const Load& value, std::ostream* out) { *out << value.name; }

const Entry kAnn{"Ann", "Lee", "Elm Road", "Oakdale",  "CA",    "987",
                 7,     4,     1990,       "555-0101", "friend"};
const Entry kBob = person("Bob", "Moe");

// kAnn's record with its second line replaced by `dateLine`.
std::string annWithDateLine(const std::string& dateLine) {
    return "Ann Lee\n" + dateLine + "\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
}

Entry annBorn(int month, int day, int year) {
    Entry entry = kAnn;
    entry.month = month;
    entry.day = day;
    entry.year = year;
    return entry;
}

// kAnn with other names, as the name line gives them.
Entry annNamed(const std::string& first, const std::string& last) {
    Entry entry = kAnn;
    entry.first = first;
    entry.last = last;
    return entry;
}

std::vector<Load> loadCases() {
    const std::string ann = record(kAnn);
    const std::string bob = record(kBob);
    Entry blanks{"Ann", "Lee", "  Elm Road  ", " Oakdale",   "CA ",     " ",
                 7,     4,     1990,           "\t555-0101", " friend "};
    Entry crlf{"Ann", "Lee", "Elm Road\r", "Oakdale\r",  "CA\r",    "987\r",
               7,     4,     1990,         "555-0101\r", "friend\r"};
    Entry crlfOneWord = crlf;
    crlfOneWord.last = "";
    Entry empties{"Ann", "Lee", "", "", "", "", 1, 2, 3, "", ""};
    Entry cutAfterStreet{"Ann", "Lee", "Elm Road", "", "", "", 7, 4, 1990, "", ""};
    Entry bobCut{"Bob", "Moe", "", "", "", "", 1, 2, 0, "", ""};
    Entry nameOnly{"Ann", "Lee", "", "", "", "", 0, 0, 0, "", ""};
    return {
        {"missing_file", std::nullopt, {}, ""},
        {"empty_file", "", {}, ""},
        {"only_a_line_end", "\n", {}, ""},
        {"one_record", ann, {kAnn}, ann},
        {"no_final_line_end", ann.substr(0, ann.size() - 1), {kAnn}, ann},
        // An empty line ends the book only where nothing but empty lines
        // follows it; the other case is a load error (safety_test.cpp).
        {"blank_line_after_the_last_record", ann + "\n", {kAnn}, ann},
        {"blank_lines_after_the_last_record", ann + bob + "\n\n\n", {kAnn, kBob}, ann + bob},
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
         {kAnn, bobCut},
         ann + record(bobCut)},
        {"duplicate_names_keep_the_first",
         ann + record(annBorn(1, 1, 2000)) + bob,
         {kAnn, kBob},
         ann + bob},
        {"one_word_name_line",
         "Ann\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {annNamed("Ann", "")},
         record(annNamed("Ann", ""))},
        {"name_line_of_blanks",
         "   \n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {annNamed("   ", "")},
         record(annNamed("   ", ""))},
        {"extra_words_on_the_name_line",
         "Ann Lee Jr III\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {kAnn},
         ann},
        {"runs_of_white_space_on_the_name_line",
         " \t Ann \v\f Lee \t\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n",
         {kAnn},
         ann},
        {"date_with_leading_zeros_and_blanks", annWithDateLine("07  04 1990"), {kAnn}, ann},
        {"date_with_blanks_around", annWithDateLine(" \t7 4 1990 "), {kAnn}, ann},
        {"date_with_signs_and_trailing_text",
         annWithDateLine("-7 +4 1990 AD 5"),
         {annBorn(-7, 4, 1990)},
         annWithDateLine("-7 4 1990")},
        {"date_at_the_int32_limits",
         annWithDateLine("2147483647 -2147483648 0"),
         {annBorn(2147483647, -2147483647 - 1, 0)},
         annWithDateLine("2147483647 -2147483648 0")},
        {"date_word_in_the_middle",
         annWithDateLine("7 x 1990"),
         {annBorn(7, 0, 0)},
         annWithDateLine("7 0 0")},
        {"date_word_first",
         annWithDateLine("July 4 1990"),
         {annBorn(0, 0, 0)},
         annWithDateLine("0 0 0")},
        {"date_line_empty", annWithDateLine(""), {annBorn(0, 0, 0)}, annWithDateLine("0 0 0")},
        {"date_line_short", annWithDateLine("7 4"), {annBorn(7, 4, 0)}, annWithDateLine("7 4 0")},
        {"date_out_of_range",
         annWithDateLine("7 2147483648 1990"),
         {annBorn(7, 0, 0)},
         annWithDateLine("7 0 0")},
        {"date_with_commas",
         annWithDateLine("7,4,1990"),
         {annBorn(7, 0, 0)},
         annWithDateLine("7 0 0")},
        {"date_sign_without_digit",
         annWithDateLine("7 - 4 1990"),
         {annBorn(7, 0, 0)},
         annWithDateLine("7 0 0")},
        {"blanks_in_text_lines_are_kept",
         "Ann Lee\n7 4 1990\n  Elm Road  \n Oakdale\nCA \n \n\t555-0101\n friend \n",
         {blanks},
         record(blanks)},
        // CR LF line ends: the CR ends a word on the name line and is blank
        // space after the date, but stays part of every text line.
        {"crlf_line_ends",
         "Ann Lee\r\n7 4 1990\r\nElm Road\r\nOakdale\r\nCA\r\n987\r\n555-0101\r\nfriend\r\n",
         {crlf},
         record(crlf)},
        {"crlf_after_a_one_word_name",
         "Ann\r\n7 4 1990\r\nElm Road\r\nOakdale\r\nCA\r\n987\r\n555-0101\r\nfriend\r\n",
         {crlfOneWord},
         record(crlfOneWord)},
    };
}

class DataFile : public testing::TestWithParam<Load> {};

TEST_P(DataFile, LoadsAsTheBookAndSavesItBack) {
    const Load& load = GetParam();
    const RunResult run = runOnce(load.data, lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks(load.listed) + menu()));
    EXPECT_EQ(run.data, load.saved);
}

INSTANTIATE_TEST_SUITE_P(Load, DataFile, testing::ValuesIn(loadCases()),
                         [](const testing::TestParamInfo<Load>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
