// Reading the data file: LineReader's line splitting against std::getline,
// and DataFileRecords' eight-line records, taken apart field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"
#include "line_ends.h"
#include "platform/Files.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "storage/DataFileBytes.h"
#include "storage/DataFileRecords.h"
#include "storage/LineReader.h"
#include "test_support.h"
#include "tree/EntrySource.h"
#include "tree/EntryTree.h"

using namespace addressbook;

namespace {

using namespace std::literals;
using testing_support::platformText;

// Every line std::getline gives, with the stream's end flag after each, up
// to and including the first read that fails (an empty line, at the end).
struct Read {
    // As getline or the reader gives it, without the line feed; a carriage return before that line
    // feed is still here in what getlineReads() returns.
    std::string line;
    // Taken after the read, not before it. For "a\nb" the flags run more, end, end: the read of
    // "b" already meets the end though it succeeds.
    bool atEnd;
    // Lets EXPECT_EQ compare whole vectors of reads, so text, flags and the number of reads must
    // all agree.
    bool operator==(const Read&) const = default;
};

// GoogleTest prints a Read through this when a comparison fails. It shows the size instead of the
// text, as inputs here hold NULs, line feeds and carriage returns.
std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << "{" << read.line.size() << " bytes, " << (read.atEnd ? "end" : "more") << "}";
}

// The reference for the reader. "a\n" gives {"a", more} and {"", end}; "a\nb" gives {"a", more},
// {"b", end} and {"", end}; empty data gives the failed read alone. The result therefore has at
// least one element.
std::vector<Read> getlineReads(const std::string& data) {
    std::istringstream in(data);
    std::vector<Read> reads;
    std::string line;
    for (;;) {
        const bool ok = static_cast<bool>(std::getline(in, line));
        // A getline that starts with the end flag already set leaves its string untouched, so
        // after "a\nb" the failed third read would still hold "b". The empty string takes its
        // place, and the flag is asked for after the read.
        reads.push_back({ok ? line : "", in.eof()});
        if (!ok) {
            return reads;
        }
    }
}

// What the reader must give for `data`: the lines of std::getline, each
// without the carriage returns that end it, before its line feed or the
// end of the text.
std::vector<Read> expectedReads(const std::string& data) {
    std::vector<Read> reads = getlineReads(data);
    for (Read& read : reads) {
        // A loop, since more than one return may end a line: "a\r\r" becomes "a", and "\r\r"
        // becomes an empty line. Returns further in stay, and so do the end flags of getline.
        while (!read.line.empty() && read.line.back() == '\r') {
            read.line.pop_back();
        }
    }
    return reads;
}

// The caller sets the number of reads, because readLine() reports no failure that could stop the
// loop. A count above the number of lines reads on past the end, which the tests do on purpose.
std::vector<Read> lineReaderReads(std::string_view text, std::size_t count) {
    LineReader lines(text);
    std::vector<Read> reads;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line(lines.readLine());
        // The flag belongs to the line just read, so readLine() has to run first; hence the line
        // is taken in a statement of its own.
        reads.push_back({line, lines.atEnd()});
    }
    return reads;
}

using testing_support::withCrLf;

// No input here holds a carriage return of its own, so plain getline can serve as the reference
// for both forms: the reads of the LF text must also come out of the CR LF text.
TEST(LineReader, SplitsAsGetlineDoesWithEitherLineEnd) {
    // The input with NULs needs its s suffix: as a plain literal it would be cut at the first NUL
    // and become "a".
    const std::string inputs[] = {
        "",     "\n",     "\n\n",       "a",           "a\n",
        "a\nb", "a\nb\n", "a\n\nb\n\n", "a\0b\n\0\n"s, "  blanks at both ends  \n",
    };
    for (const std::string& input : inputs) {
        std::vector<Read> expected = getlineReads(input);
        // Once at the end, the reader stays there.
        expected.push_back({"", true});
        // With the push before it, this makes three empty reads at the end: "a\n" must give "a"
        // and then an empty line with the end flag three times.
        expected.push_back({"", true});
        EXPECT_EQ(lineReaderReads(input, expected.size()), expected)
            << "input of " << input.size() << " bytes";
        // The same lines from a book written on Windows, on every platform.
        EXPECT_EQ(lineReaderReads(withCrLf(input), expected.size()), expected)
            << "input of " << input.size() << " bytes, with CR LF";
    }
}

TEST(LineReader, DropsEveryCarriageReturnThatEndsALineAndNoOther) {
    // However many CRs end a line, before its line feed or the end of the
    // text, none is left to end a field; a CR inside a line is data.
    const struct {
        // Given to the reader as it stands, with no change of line ends.
        std::string input;
        // The lines after their ending returns are dropped, without the failed read that
        // getlineReads() adds at the end.
        std::vector<std::string> lines;
    } cases[] = {
        {"\r", {""}},
        {"\r\n", {""}},
        {"a\r", {"a"}},
        {"a\r\nb\r", {"a", "b"}},
        {"a\rb\n", {"a\rb"}},
        {"\ra\n", {"\ra"}},
        {"a\r\r\n", {"a"}},
        {"a\r\r\r", {"a"}},
        {"friend\r\r\nnext\r\r\r\n", {"friend", "next"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\r\r\nb\r\n", {"a", "", "b"}},
        {"\r\r\n\n", {"", ""}},
        {"a\rb\r\r\nc", {"a\rb", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input \"" + testing::PrintToString(c.input) + '"');
        // The end flags are std::getline's; the lines are the cases' own.
        std::vector<Read> expected = getlineReads(c.input);
        // The one extra read is the failed one. It must hold before the loop below, which writes
        // expected[at] for each line of the case and would otherwise run past the vector.
        ASSERT_EQ(expected.size(), c.lines.size() + 1);
        for (std::size_t at = 0; at < c.lines.size(); ++at) {
            // Only the text is replaced. For "a\r\nb\r" getline gives "a\r" and "b\r"; they become
            // "a" and "b", still flagged more and end.
            expected[at].line = c.lines[at];
        }
        expected.push_back({"", true});
        EXPECT_EQ(lineReaderReads(c.input, expected.size()), expected);
    }
}

// Compares the reader with expectedReads() on short mixtures of line ends, NULs and letters, to
// meet sequences the tables above don't list.
TEST(LineReader, RandomInputs) {
    // The seed is fixed, so a failing round number leads to the same input when the test is run
    // again with the same standard library.
    std::mt19937 random(17);
    // Seven equally likely picks: 0 and 1 give a line feed, 2 a NUL, 3 a carriage return, and 4 to
    // 6 the letters 'e' to 'g'. Line ends are thus frequent enough for empty lines and runs of
    // returns.
    std::uniform_int_distribution<int> byte(0, 6);
    // Zero is in the range, so empty inputs occur too.
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int round = 0; round < 4000; ++round) {
        std::string input;
        for (std::size_t size = length(random); size > 0; --size) {
            const int pick = byte(random);
            input.push_back(pick < 2    ? '\n'
                            : pick == 2 ? '\0'
                            : pick == 3 ? '\r'
                                        : static_cast<char>('a' + pick));
        }
        const std::vector<Read> expected = expectedReads(input);
        // An assertion, so that the first differing round ends the test instead of thousands of
        // rounds reporting the same fault.
        ASSERT_EQ(lineReaderReads(input, expected.size()), expected) << "round " << round;
    }
}

// All fields of an entry on one line, for comparing records read.
std::string fieldsOf(const ExtPersonType& entry) {
    // The fields follow the order of the record's lines, with the name line split in two. Empty
    // fields leave their bars standing: a record with nothing but its name line reads
    // "Bo|Fox|0/0/0||||||".
    const AddressType address = entry.getAddress();
    return entry.getFirstName() + "|" + entry.getLastName() + "|" +
           entry.getBirthDate().toString() + "|" + address.getStreet() + "|" + address.getCity() +
           "|" + address.getState() + "|" + address.getZip() + "|" + entry.getPhoneNumber() + "|" +
           entry.getStatus();
}

// The records of `text`, each filled into a default entry, and each
// record's names as names() gives them, which must be the entry's own. The
// text must hold no fault.
std::vector<std::string> recordsOfText(const std::string& text) {
    const DataFileRecords book(text);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. On a fault the failure is noted and the records found are still returned.
    EXPECT_EQ(book.fault(), "");
    std::vector<std::string> records;
    for (const EntrySource::Place place : book.places()) {
        // A new entry for each place: with a shared one, a field that fill() left alone would keep
        // the record before it and could hide the mistake.
        ExtPersonType entry;
        book.fill(place, entry);
        records.push_back(fieldsOf(entry));
        // names() and fill() reach the name by separate calls. The two must agree, since a tree
        // that orders by one and stores the other would file entries under the wrong key.
        const EntrySource::Names names = book.names(place);
        EXPECT_EQ(names.first, entry.getFirstName());
        EXPECT_EQ(names.last, entry.getLastName());
    }
    return records;
}

// The records of `data` as written in a text file of the platform.
std::vector<std::string> recordsIn(const std::string& data) {
    return recordsOfText(platformText(data));
}

const std::string kAnn = fixtures::record(fixtures::kAnnOfTheReadme);
// Must match the record kAnn is built from, written as fieldsOf() lists it: the date with slashes,
// not with the blanks of the date line.
const std::string kAnnFields = "Ann|Lee|7/4/1990|Elm Road|Oakdale|CA|987|555-0101|friend";
const std::string kBo = "Bo Fox\n1 2 1980\nOak Lane\nElmtown\nNY\n01234\n555-0202\nfoe\n";
const std::string kBoFields = "Bo|Fox|1/2/1980|Oak Lane|Elmtown|NY|01234|555-0202|foe";
// The mark in UTF-8. It is joined to records at run time; inside one literal, an 'A' or 'B' after
// \xBF would be taken as a further digit of the escape.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct Book {
    const char* what;
    std::string data;
    // In the order of the file, each as fieldsOf() writes it.
    std::vector<std::string> records;
};

// Lines missing at the end read as empty fields, so a record cut short still counts. Cutting four
// bytes off kBo removes "foe\n" and leaves only the status empty. Two records of one name are both
// listed, as a repeated name is no fault at this stage.
TEST(DataFileRecords, ReadsTheBookUpToItsEnd) {
    const Book books[] = {
        {"no data", "", {}},
        {"only a line end", "\n", {}},
        {"only line ends", "\n\n\n\n\n\n\n\n\n", {}},
        {"one record", kAnn, {kAnnFields}},
        {"two records", kAnn + kBo, {kAnnFields, kBoFields}},
        {"last line without its line end",
         kAnn + kBo.substr(0, kBo.size() - 1),
         {kAnnFields, kBoFields}},
        {"an empty line after the records", kAnn + "\n", {kAnnFields}},
        {"two records of one name", kAnn + kAnn, {kAnnFields, kAnnFields}},
        {"cut after the name line", kAnn + "Bo Fox\n", {kAnnFields, "Bo|Fox|0/0/0||||||"}},
        {"cut inside the name line", "Bo Fo", {"Bo|Fo|0/0/0||||||"}},
        {"cut after the street", "Bo Fox\n1 2 1980\nOak Lane", {"Bo|Fox|1/2/1980|Oak Lane|||||"}},
        {"cut before the status",
         kBo.substr(0, kBo.size() - 4),
         {"Bo|Fox|1/2/1980|Oak Lane|Elmtown|NY|01234|555-0202|"}},
        {"empty lines inside a record are fields",
         "Bo Fox\n\n\n\n\n\n\n\n" + kAnn,
         {"Bo|Fox|0/0/0||||||", kAnnFields}},
        // Read the same on every platform, as written.
        {"CR LF line ends", withCrLf(kAnn + kBo), {kAnnFields, kBoFields}},
        {"CR LF, the last line feed missing",
         withCrLf(kAnn).substr(0, withCrLf(kAnn).size() - 1),
         {kAnnFields}},
        {"LF and CR LF mixed", withCrLf(kAnn) + kBo, {kAnnFields, kBoFields}},
        {"a byte-order mark before the first record", kByteOrderMark + kAnn, {kAnnFields}},
        {"a byte-order mark alone", kByteOrderMark, {}},
        {"a byte-order mark and a line end", kByteOrderMark + "\n", {}},
        {"a byte-order mark, then CR LF", kByteOrderMark + withCrLf(kAnn), {kAnnFields}},
        {"a byte-order mark elsewhere is data",
         kAnn + kByteOrderMark + kBo,
         {kAnnFields, kByteOrderMark + kBoFields}},
        {"half a byte-order mark is data", "\xEF\xBB" + kBo, {"\xEF\xBB" + kBoFields}},
    };
    for (const Book& book : books) {
        // A book with its own CRs is taken as written on every platform.
        const bool asWritten = book.data.find('\r') != std::string::npos;
        // Data with returns goes in byte for byte; other data first gets the line ends of the
        // platform. Both ways must give the same list of records.
        EXPECT_EQ(asWritten ? recordsOfText(book.data) : recordsIn(book.data), book.records)
            << book.what;
    }
}

// A record's name line replaced by `line`, or its date line.
std::string annWithNameLine(const std::string& line) {
    // The line given must hold no line feed, or the record would no longer be eight lines and the
    // line numbers expected by the tests would shift.
    return line + "\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
}
std::string annWithDateLine(const std::string& line) {
    return "Ann Lee\n" + line + "\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
}

// These four are the wording alone. The expected faults put "line N: " in front, with N counted
// from 1.
constexpr const char* kNameFault = "a name must be one or two words";
constexpr const char* kDateFault = "a date must be three numbers";
// The range of a 32-bit signed integer, both bounds included.
constexpr const char* kRangeFault = "a date number must be between -2147483648 and 2147483647";
constexpr const char* kMarkFault = "a name must not begin with a byte-order mark";

// The fault of `data`, and the records found before it.
struct Faulty {
    std::string fault;
    // For a sound book this is the count of all its records.
    std::size_t recordsBefore;
};

Faulty faultOf(const std::string& data) {
    // Kept in a variable, so the text lives as long as the records object made over it.
    const std::string text = platformText(data);
    const DataFileRecords book(text);
    return {book.fault(), book.places().size()};
}

TEST(DataFileRecords, NamesTheFirstFaultAndItsLine) {
    const struct {
        const char* what;
        std::string data;
        std::string fault;  // "": the text is a sound book
        std::size_t recordsBefore;
    } cases[] = {
        {"no fault", kAnn + kBo, "", 2},
        {"one trailing empty line", kAnn + "\n", "", 1},
        {"many trailing empty lines", kAnn + kBo + "\n\n\n\n", "", 2},
        {"only empty lines", "\n\n", "", 0},
        {"an empty line between records", kAnn + "\n" + kBo, "empty line 9 before more records", 1},
        {"an empty first line", "\n" + kAnn, "empty line 1 before more records", 0},
        {"a line of CRs is empty", kAnn + "\r\r\n" + kBo, "empty line 9 before more records", 1},
        {"empty lines, then a blank", kAnn + "\n\n \n", "empty line 9 before more records", 1},
        {"empty lines, then a last line without its line end", kAnn + kBo + "\n\n\nx",
         "empty line 17 before more records", 2},
        {"empty fields inside a record are no end", "Bo Fox\n\n\n\n\n\n\n\n" + kAnn, "", 2},
        {"a record cut short, then an empty line", "Bo Fox\n1 2 3\n", "", 1},
        {"a bad name line first", annWithNameLine("Mary Ann Lee") + kBo,
         std::string("line 1: ") + kNameFault, 0},
        {"a bad name line in the third record", kAnn + kBo + annWithNameLine("   ") + kBo,
         std::string("line 17: ") + kNameFault, 2},
        {"a bad date line", kAnn + annWithDateLine("7/4/1990"),
         std::string("line 10: ") + kDateFault, 1},
        {"a date out of range", annWithDateLine("7 4 19900000000"),
         std::string("line 2: ") + kRangeFault, 0},
        {"the first of two faults", annWithDateLine("x") + annWithNameLine("a b c"),
         std::string("line 2: ") + kDateFault, 0},
        {"a bad name line cut off by the end", kAnn + "a b c", std::string("line 9: ") + kNameFault,
         1},
        {"a bad date line cut off by the end", kAnn + "Bo Fox\n7 4 1990 5",
         std::string("line 10: ") + kDateFault, 1},
        {"an empty line that ends the book before a fault", kAnn + "\n" + annWithNameLine("a b c"),
         "empty line 9 before more records", 1},
        {"a fault in the record of a name seen before",
         kAnn + kBo + "Ann Lee\n7 4 x\n" + kBo.substr(kBo.find("Oak")),
         std::string("line 18: ") + kDateFault, 2},
        {"a byte-order mark is on line 1", kByteOrderMark + annWithNameLine("Mary Ann Lee"),
         std::string("line 1: ") + kNameFault, 0},
        {"a byte-order mark before blanks is no word", kByteOrderMark + annWithNameLine(" \t"),
         std::string("line 1: ") + kNameFault, 0},
        // Saved first, such a name would lose its mark at the next load.
        {"two byte-order marks", kByteOrderMark + kByteOrderMark + kAnn + kBo,
         std::string("line 1: ") + kMarkFault, 0},
        {"a byte-order mark on the first first name",
         annWithNameLine(" " + kByteOrderMark + "Ann Lee"), std::string("line 1: ") + kMarkFault,
         0},
        {"a byte-order mark on a last name", annWithNameLine("Ann " + kByteOrderMark + "Lee"), "",
         1},
    };
    for (const auto& each : cases) {
        const Faulty found = faultOf(each.data);
        // Both checks carry on after a failure, so one run shows the outcome of all cases.
        EXPECT_EQ(found.fault, each.fault) << each.what;
        EXPECT_EQ(found.recordsBefore, each.recordsBefore) << each.what;
    }
}

TEST(DataFileRecords, NumbersTheLinesOfACrLfBookAsAnEditorDoes) {
    // Counted by line feeds, whatever ends the lines: a lone CR is no line
    // end, and a CR LF is one.
    const std::string data = withCrLf(kAnn) +
                             "Bo Fox\r\n1 2\r3\r\nOak\rLane\r\nE\r\nN\rY\r\n1\r\n5\r\nf\r\n" +
                             "Cy Day\r\n1 2 3 4\r\n";
    EXPECT_EQ(DataFileRecords(data).fault(), std::string("line 18: ") + kDateFault);
    // The mark adds no line, so the number stays the same.
    EXPECT_EQ(DataFileRecords(kByteOrderMark + data).fault(),
              std::string("line 18: ") + kDateFault);
}

TEST(DataFileRecords, NamesARepeatedNameAtTheNameLinesOfItsTwoRecords) {
    // As the load finds it: the bulk insert picks the repeat, these records
    // word it, "First Last" whatever the blanks of the name line.
    const std::string kCy = "Cy\n1 2 3\n\n\n\n\n\n\n";
    const struct {
        const char* what;
        std::string data;
        std::string fault;
    } cases[] = {
        {"one name twice", kAnn + kAnn,
         "line 9: a second entry for Ann Lee (the first is at line 1)"},
        {"the second time first in the file", kBo + kAnn + kAnn + kBo,
         "line 17: a second entry for Ann Lee (the first is at line 9)"},
        {"three times", kBo + kAnn + kAnn + kAnn,
         "line 17: a second entry for Ann Lee (the first is at line 9)"},
        {"written with other blanks", kAnn + kBo + annWithNameLine("\tAnn \v Lee "),
         "line 17: a second entry for Ann Lee (the first is at line 1)"},
        {"a one-word name", kCy + kBo + kCy,
         "line 17: a second entry for Cy (the first is at line 1)"},
        {"the second cut off by the end", kAnn + "Ann Lee",
         "line 9: a second entry for Ann Lee (the first is at line 1)"},
        {"lines counted from the first, past a byte-order mark and CR LFs",
         kByteOrderMark + withCrLf(kBo + kAnn + kAnn),
         "line 17: a second entry for Ann Lee (the first is at line 9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataFileRecords book(c.data);
        // A repeated name passes the check of the records; it comes to light only in insertAll()
        // below.
        ASSERT_EQ(book.fault(), "");
        EntryTree tree;
        const std::optional<EntrySource::Repeat> repeat = tree.insertAll(book);
        // Has to hold before the repeat is dereferenced in the next statement.
        ASSERT_TRUE(repeat);
        EXPECT_EQ(book.repeatFault(*repeat), c.fault);
    }
}

// Space, tab, carriage return, vertical tab and form feed separate words, and those around the
// words are dropped. NULs, punctuation and the bytes of UTF-8 letters belong to the word. One word
// is a first name with an empty last name; none, or three and more, is a fault.
TEST(DataFileRecords, TakesTheNameLineApartAtWhiteSpace) {
    const struct {
        std::string line;
        std::string first;
        std::string last;  // both empty: the line is at fault
    } cases[] = {
        {"Ann Lee", "Ann", "Lee"},
        {"Ann", "Ann", ""},
        {"  Ann   Lee  ", "Ann", "Lee"},
        {"Ann\tLee\r", "Ann", "Lee"},
        {"Ann\rLee", "Ann", "Lee"},
        {"\fAnn\vLee", "Ann", "Lee"},
        {" Ann", "Ann", ""},
        {"A\0nn L\0ee"s, "A\0nn"s, "L\0ee"s},
        {"Zo\xc3\xab M\xc3\xbcller", "Zo\xc3\xab", "M\xc3\xbcller"},
        {"Ann-Marie O'Neil,", "Ann-Marie", "O'Neil,"},
        {"   ", "", ""},
        {"\t \v", "", ""},
        {"\r \r", "", ""},
        {"Mary Ann Lee", "", ""},
        {"Ann Lee Smith the Third", "", ""},
        {"Ann Lee\tJr", "", ""},
        {" Ann Lee \f x ", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name line \"" + testing::PrintToString(c.line) + "\"");
        const std::string data = kBo + annWithNameLine(c.line) + kBo;
        // An empty first name can't come from a sound line, so it marks the cases that must fail.
        if (c.first.empty()) {
            const Faulty found = faultOf(data);
            EXPECT_EQ(found.fault, std::string("line 9: ") + kNameFault);
            EXPECT_EQ(found.recordsBefore, 1U);
            continue;
        }
        const std::vector<std::string> records = recordsIn(data);
        // Guards the index below; the tested record is the middle one of three.
        ASSERT_EQ(records.size(), 3U);
        EXPECT_EQ(records[1], c.first + "|" + c.last + "|7/4/1990|Elm Road|Oakdale|CA|987|" +
                                  "555-0101|friend");
    }
}

// A sign counts only when digits follow it directly, and leading zeros don't change the base: "07"
// is 7. Numbers are not checked against a calendar, so "13 0 -5" is accepted. A number too large
// is a range fault even with letters behind it, as in "99999999999x", while "1990abc" is a date
// fault.
TEST(DataFileRecords, ReadsTheDateLineAsAtMostThreeNumbers) {
    const struct {
        std::string line;
        // Dates are listed with slashes and neither fault text has one, which is how the loop
        // below tells the two apart.
        std::string date;  // as listed, or the fault
    } cases[] = {
        {"7 4 1990", "7/4/1990"},
        {"07  04 1990", "7/4/1990"},
        {" \t7\t4\v1990\r", "7/4/1990"},
        {"7\r4\f1990 ", "7/4/1990"},
        {"+7 -4 +1990", "7/-4/1990"},
        {"13 0 -5", "13/0/-5"},
        {"-0 +0 000", "0/0/0"},
        {"-2147483648 2147483647 0", "-2147483648/2147483647/0"},
        {"0002147483647 -02147483648 1", "2147483647/-2147483648/1"},
        // Nothing is lost by a number left out: it reads as 0 and is saved
        // as 0.
        {"", "0/0/0"},
        {"   ", "0/0/0"},
        {"7", "7/0/0"},
        {"7 4", "7/4/0"},
        {"7 4 1990 2000", kDateFault},
        {"7 4 1990 2000 and more", kDateFault},
        {"7 4 1990 x", kDateFault},
        {"7 4 1990abc", kDateFault},
        {"7 4 1990.", kDateFault},
        {"7 x 1990", kDateFault},
        {"x 4 1990", kDateFault},
        {"July 4 1990", kDateFault},
        {"7 4 x", kDateFault},
        {"7abc 4 1990", kDateFault},
        {"7/4/1990", kDateFault},
        {"7 / 4", kDateFault},
        {"7,4,1990", kDateFault},
        {"1.5 2 3", kDateFault},
        {"- 7 4 1990", kDateFault},
        {"7 + 4 1990", kDateFault},
        {"7 4 +", kDateFault},
        {"+-7", kDateFault},
        {"0x7 4 1990", kDateFault},
        {"7\0"
         "4 1990"s,
         kDateFault},
        {"2147483648 4 1990", kRangeFault},
        {"7 -2147483649 1990", kRangeFault},
        {"7 4 99999999999", kRangeFault},
        {"7 4 +99999999999999999999999999", kRangeFault},
        {"7 4 99999999999x", kRangeFault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("date line \"" + testing::PrintToString(c.line) + "\"");
        // The record after it, and the record before it, are read too.
        const std::string data = kBo + annWithDateLine(c.line) + kBo;
        if (c.date.find('/') == std::string::npos) {
            const Faulty found = faultOf(data);
            EXPECT_EQ(found.fault, "line 10: " + c.date);
            EXPECT_EQ(found.recordsBefore, 1U);
            continue;
        }
        const std::vector<std::string> records = recordsIn(data);
        ASSERT_EQ(records.size(), 3U);
        EXPECT_EQ(records[1], "Ann|Lee|" + c.date + "|Elm Road|Oakdale|CA|987|555-0101|friend");
        // The record after the tested one must come out unchanged, also when the date line is
        // empty or has fewer than three numbers.
        EXPECT_EQ(records[2], kBoFields);
    }
}

TEST(DataFileRecords, TakesTextLinesWhole) {
    // Blanks at either end stay, and so does a CR inside a line; the CRs
    // that end a line are the line end's, however many.
    const std::string data =
        "Ann Lee\r\n7 4 1990\r\n  Elm Road  \r\n\tOak\rdale\t\n CA\r\r\n0987 \n"
        "555\0"
        "0101\r\r\r\n"s
        "best, friend\r\r";
    // The text is passed as it is, for its mixture of line ends is the point. The NUL is followed
    // by a literal of its own because "\0" and "0101" written together would be read as the octal
    // escape \001 and then "01".
    EXPECT_EQ(recordsOfText(data),
              std::vector<std::string>{"Ann|Lee|7/4/1990|  Elm Road  |\tOak\rdale\t|"
                                       " CA|0987 |"
                                       "555\0"
                                       "0101|best, friend"s});
}

TEST(DataFileRecords, ReadsLongLinesWhole) {
    // A little over 3 MiB, 3145739 bytes, an odd size that is no multiple of a power-of-two block.
    const std::string street(3 * (std::size_t{1} << 20) + 11, 's');
    const std::vector<std::string> records =
        recordsIn("Ann Lee\n7 4 1990\n" + street + "\nOakdale\nCA\n987\n555-0101\nfriend\n" + kBo);
    ASSERT_EQ(records.size(), 2U);
    // Compared inside EXPECT_TRUE, so that a failure doesn't print strings of several megabytes.
    EXPECT_TRUE(records[0] == "Ann|Lee|7/4/1990|" + street + "|Oakdale|CA|987|555-0101|friend");
    EXPECT_EQ(records[1], kBoFields);
}

}  // namespace

namespace {

// The file is written, opened, lengthened and only then read, so that its size at opening and its
// size at reading differ in the cases that grow.
TEST(DataFileBytes, ReadsTheWholeFileEvenWhenItGrewAfterOpening) {
    // The text makes room for the size the file had when it was opened
    // (at least 1 MiB), and doubles that room should the file have grown.
    const testing_support::TempDir dir;
    // One path serves all cases; each starts by truncating what the case before it left.
    const std::string path = dir.file("data.txt");
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        // The cases stand just below, at and just above 1 MiB, where the first room is full. With
        // 1 MiB grown by 5, the room has to double to 2, 4 and 8 MiB to hold the 6.
        std::size_t size;
        // Added after the file is opened; 0 leaves it as it was.
        std::size_t grownBy;
    } cases[] = {
        {0, 0},        {1, 0},        {kMiB - 1, 0}, {kMiB, 0},        {kMiB + 1, 0},
        {3 * kMiB, 0}, {0, kMiB + 1}, {kMiB - 1, 1}, {kMiB, 5 * kMiB}, {3 * kMiB, 1},
    };
    for (const auto& c : cases) {
        std::string bytes(c.size + c.grownBy, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The letters run a, h, o, v, c and so on, and repeat only after 26 bytes, as 7 and 26
            // share no factor. A block of 1 MiB put in the wrong place would show, since 1 MiB is
            // no multiple of 26.
            bytes[i] = static_cast<char>('a' + i * 7 % 26);
        }
        {
            // The stream has a block of its own, so it is closed and its bytes are in the file
            // before the file is opened for reading.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(c.size));
            ASSERT_TRUE(out.good());
        }
        ReadableFile file;
        ASSERT_TRUE(file.open(path).ok());
        {
            // Appends through a second stream while `file` stays open, and closes it before the
            // read starts.
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out.write(bytes.data() + c.size, static_cast<std::streamsize>(c.grownBy));
            ASSERT_TRUE(out.good());
        }
        DataFileBytes text;
        ASSERT_TRUE(text.read(file).ok());
        // The text must equal the first part and the appended part together. The message gives the
        // sizes, as the bytes themselves would be too long to print.
        EXPECT_TRUE(text.text() == bytes) << c.size << " bytes, grown by " << c.grownBy;
    }
}

}  // namespace
