// Reading the data file: LineReader's line splitting against std::getline,
// and BookRecords' eight-line records, taken apart field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "line_ends.h"
#include "platform/ReadableFile.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "storage/BookRecords.h"
#include "storage/BookText.h"
#include "storage/LineReader.h"
#include "test_support.h"
#include "tree/EntrySource.h"

namespace {

using namespace std::literals;
using testing_support::platformText;

// Every line std::getline gives, with the stream's end flag after each, up
// to and including the first read that fails (an empty line, at the end).
struct Read {
    std::string line;
    bool atEnd;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << "{" << read.line.size() << " bytes, " << (read.atEnd ? "end" : "more") << "}";
}

std::vector<Read> getlineReads(const std::string& data) {
    std::istringstream in(data);
    std::vector<Read> reads;
    std::string line;
    for (;;) {
        const bool ok = static_cast<bool>(std::getline(in, line));
        reads.push_back({ok ? line : "", in.eof()});
        if (!ok) {
            return reads;
        }
    }
}

std::vector<Read> lineReaderReads(std::string_view text, std::size_t count) {
    LineReader lines(text);
    std::vector<Read> reads;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line(lines.readLine());
        reads.push_back({line, lines.atEnd()});
    }
    return reads;
}

TEST(LineReader, SplitsAsGetlineDoes) {
    const std::string inputs[] = {
        "",       "\n",         "\n\n", "a",          "a\n",         "a\nb",
        "a\nb\n", "a\n\nb\n\n", "\r\n", "a\r\nb\r\n", "a\0b\n\0\n"s, "  blanks at both ends  \n",
    };
    for (const std::string& input : inputs) {
        std::vector<Read> expected = getlineReads(input);
        // Once at the end, the reader stays there.
        expected.push_back({"", true});
        expected.push_back({"", true});
        // The bytes a text file of the platform holds for these lines.
        EXPECT_EQ(lineReaderReads(platformText(input), expected.size()), expected)
            << "input of " << input.size() << " bytes";
    }
}

TEST(LineReader, RandomInputs) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 5);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int round = 0; round < 2000; ++round) {
        std::string input;
        for (std::size_t size = length(random); size > 0; --size) {
            const int pick = byte(random);
            input.push_back(pick < 2 ? '\n' : pick == 2 ? '\0' : static_cast<char>('a' + pick));
        }
        const std::vector<Read> expected = getlineReads(input);
        ASSERT_EQ(lineReaderReads(platformText(input), expected.size()), expected)
            << "round " << round;
    }
}

// All fields of an entry on one line, for comparing records read.
std::string fieldsOf(const ExtPersonType& entry) {
    const AddressType address = entry.getAddress();
    return entry.getFirstName() + "|" + entry.getLastName() + "|" +
           entry.getBirthDate().toString() + "|" + address.getStreet() + "|" + address.getCity() +
           "|" + address.getState() + "|" + address.getZip() + "|" + entry.getPhoneNumber() + "|" +
           entry.getStatus();
}

// The records of `data` as written in a text file of the platform, each
// filled into a default entry, and each record's names as names() gives
// them, which must be the entry's own.
std::vector<std::string> recordsIn(const std::string& data) {
    const std::string text = platformText(data);
    const BookRecords book(text);
    std::vector<std::string> records;
    for (const EntrySource::Place place : book.places()) {
        ExtPersonType entry;
        book.fill(place, entry);
        records.push_back(fieldsOf(entry));
        const EntrySource::Names names = book.names(place);
        EXPECT_EQ(names.first, entry.getFirstName());
        EXPECT_EQ(names.last, entry.getLastName());
    }
    return records;
}

const std::string kAnn = "Ann Lee\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";
const std::string kAnnFields = "Ann|Lee|7/4/1990|Elm Road|Oakdale|CA|987|555-0101|friend";
const std::string kBo = "Bo Fox\n1 2 1980\nOak Lane\nElmtown\nNY\n01234\n555-0202\nfoe\n";
const std::string kBoFields = "Bo|Fox|1/2/1980|Oak Lane|Elmtown|NY|01234|555-0202|foe";

struct Book {
    const char* what;
    std::string data;
    std::vector<std::string> records;
};

TEST(BookRecords, ReadsTheBookUpToItsEnd) {
    const Book books[] = {
        {"no data", "", {}},
        {"only a line end", "\n", {}},
        {"only line ends", "\n\n\n\n\n\n\n\n\n", {}},
        {"one record", kAnn, {kAnnFields}},
        {"two records", kAnn + kBo, {kAnnFields, kBoFields}},
        {"last line without its line end",
         kAnn + kBo.substr(0, kBo.size() - 1),
         {kAnnFields, kBoFields}},
        {"an empty line between records", kAnn + "\n" + kBo, {kAnnFields}},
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
    };
    for (const Book& book : books) {
        EXPECT_EQ(recordsIn(book.data), book.records) << book.what;
    }
}

TEST(BookRecords, NamesTheEmptyLineThatEndsTheBookWhenMoreFollows) {
    // The records read are those above either way; only what follows the
    // empty line decides whether the book ended as it should.
    const struct {
        const char* what;
        std::string data;
        std::size_t strayLine;  // 0: the book ended as it should
    } cases[] = {
        {"no empty line", kAnn + kBo, 0},
        {"one trailing empty line", kAnn + "\n", 0},
        {"many trailing empty lines", kAnn + kBo + "\n\n\n\n", 0},
        {"only empty lines", "\n\n", 0},
        {"an empty line between records", kAnn + "\n" + kBo, 9},
        {"an empty first line", "\n" + kAnn, 1},
        {"empty lines, then a blank", kAnn + "\n\n \n", 9},
        {"empty lines, then a last line without its line end", kAnn + kBo + "\n\n\nx", 17},
        {"empty fields inside a record are no end", "Bo Fox\n\n\n\n\n\n\n\n" + kAnn, 0},
        {"a record cut short, then an empty line", "Bo Fox\n1 2 3\n", 0},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(BookRecords(platformText(each.data)).strayEmptyLine(), each.strayLine)
            << each.what;
    }
}

TEST(BookRecords, TakesTheNameLineApartAtWhiteSpace) {
    const struct {
        std::string line;
        std::string first;
        std::string last;
    } cases[] = {
        {"Ann Lee", "Ann", "Lee"},
        {"Ann", "Ann", ""},
        {"   ", "   ", ""},
        {"\t \v", "\t \v", ""},
        {"\r", "\r", ""},
        {"  Ann   Lee  ", "Ann", "Lee"},
        {"Ann Lee Smith the Third", "Ann", "Lee"},
        {"Ann\tLee\r", "Ann", "Lee"},
        {"\fAnn\vLee", "Ann", "Lee"},
        {" Ann", "Ann", ""},
        {"A\0nn L\0ee"s, "A\0nn"s, "L\0ee"s},
        {"Zo\xc3\xab M\xc3\xbcller", "Zo\xc3\xab", "M\xc3\xbcller"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> records = recordsIn(c.line + "\n1 2 3\ns\nc\nt\nz\np\nu\n");
        ASSERT_EQ(records.size(), 1U) << '"' << c.line << '"';
        EXPECT_EQ(records[0], c.first + "|" + c.last + "|1/2/3|s|c|t|z|p|u")
            << '"' << c.line << '"';
    }
}

TEST(BookRecords, ReadsTheDateLine) {
    const struct {
        std::string line;
        std::int32_t month, day, year;
    } cases[] = {
        {"7 4 1990", 7, 4, 1990},
        {"07  04 1990", 7, 4, 1990},
        {" \t7\t4\v1990\r", 7, 4, 1990},
        {"+7 -4 +1990", 7, -4, 1990},
        {"13 0 -5", 13, 0, -5},
        {"7 4 1990 2000 and more", 7, 4, 1990},
        {"7 4 1990abc", 7, 4, 1990},
        {"-2147483648 2147483647 0", -2147483647 - 1, 2147483647, 0},
        {"", 0, 0, 0},
        {"   ", 0, 0, 0},
        {"7", 7, 0, 0},
        {"7 4", 7, 4, 0},
        {"7 x 1990", 7, 0, 0},
        {"x 4 1990", 0, 0, 0},
        {"7 4 x", 7, 4, 0},
        {"7abc 4 1990", 7, 0, 0},
        {"7/4/1990", 7, 0, 0},
        {"7,4,1990", 7, 0, 0},
        {"- 7 4 1990", 0, 0, 0},
        {"7 + 4 1990", 7, 0, 0},
        {"2147483648 4 1990", 0, 0, 0},
        {"7 -2147483649 1990", 7, 0, 0},
        {"7 4 99999999999", 7, 4, 0},
        {"7\0"
         "4 1990"s,
         7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("date line \"" + c.line + "\"");
        const DateType date = BookRecords::parseDate(c.line);
        EXPECT_EQ(date.getMonth(), c.month);
        EXPECT_EQ(date.getDay(), c.day);
        EXPECT_EQ(date.getYear(), c.year);
        // The reader gives the same date, and goes on with the record.
        const std::vector<std::string> records =
            recordsIn("Ann Lee\n" + c.line + "\ns\nc\nt\nz\np\nu\n" + kBo);
        ASSERT_EQ(records.size(), 2U);
        EXPECT_EQ(records[0],
                  "Ann|Lee|" + DateType(c.month, c.day, c.year).toString() + "|s|c|t|z|p|u");
        EXPECT_EQ(records[1], kBoFields);
    }
}

TEST(BookRecords, TakesTextLinesWhole) {
    const std::string data =
        "Ann Lee\r\n7 4 1990\r\n  Elm Road  \r\n\tOakdale\t\n CA\n0987 \n"
        "555\0"
        "0101\n"s
        "best, friend\r\n";
    EXPECT_EQ(recordsIn(data),
              std::vector<std::string>{"Ann|Lee|7/4/1990|  Elm Road  \r|\tOakdale\t| CA|0987 |"
                                       "555\0"
                                       "0101|best, friend\r"s});
}

TEST(BookRecords, ReadsLongLinesWhole) {
    const std::string street(3 * (std::size_t{1} << 20) + 11, 's');
    const std::vector<std::string> records =
        recordsIn("Ann Lee\n7 4 1990\n" + street + "\nOakdale\nCA\n987\n555-0101\nfriend\n" + kBo);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_TRUE(records[0] == "Ann|Lee|7/4/1990|" + street + "|Oakdale|CA|987|555-0101|friend");
    EXPECT_EQ(records[1], kBoFields);
}

}  // namespace

namespace {

TEST(BookText, ReadsTheWholeFileEvenWhenItGrewAfterOpening) {
    // The text makes room for the size the file had when it was opened
    // (at least 1 MiB), and doubles that room should the file have grown.
    const testing_support::TempDir dir;
    const std::string path = dir.file("data.txt");
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        std::size_t size;
        std::size_t grownBy;
    } cases[] = {
        {0, 0},        {1, 0},        {kMiB - 1, 0}, {kMiB, 0},        {kMiB + 1, 0},
        {3 * kMiB, 0}, {0, kMiB + 1}, {kMiB - 1, 1}, {kMiB, 5 * kMiB}, {3 * kMiB, 1},
    };
    for (const auto& c : cases) {
        std::string bytes(c.size + c.grownBy, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>('a' + i * 7 % 26);
        }
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(c.size));
            ASSERT_TRUE(out.good());
        }
        ReadableFile file;
        ASSERT_TRUE(file.open(path).ok());
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out.write(bytes.data() + c.size, static_cast<std::streamsize>(c.grownBy));
            ASSERT_TRUE(out.good());
        }
        BookText text;
        ASSERT_TRUE(text.read(file).ok());
        EXPECT_TRUE(text.text() == bytes) << c.size << " bytes, grown by " << c.grownBy;
    }
}

}  // namespace
