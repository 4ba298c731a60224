// Reading the data file: LineReader's line splitting against std::getline,
// and RecordReader's eight-line records, taken apart field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "line_ends.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "storage/LineReader.h"
#include "storage/RecordReader.h"
#include "test_support.h"

namespace {

using namespace std::literals;
using testing_support::platformText;

// LineReader reads the source in blocks of this size.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// A source that hands out at most `chunk` bytes per read, as a pipe may.
class ChunkedSource : public std::streambuf {
public:
    ChunkedSource(std::string data, std::size_t chunk) : data_(std::move(data)), chunk_(chunk) {}

protected:
    std::streamsize xsgetn(char* out, std::streamsize wanted) override {
        const std::size_t size =
            std::min({static_cast<std::size_t>(wanted), chunk_, data_.size() - at_});
        data_.copy(out, size, at_);
        at_ += size;
        return static_cast<std::streamsize>(size);
    }
    int_type underflow() override { return traits_type::eof(); }

private:
    std::string data_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

// A source whose reads fail by throwing after `good` bytes.
class FailingSource : public std::streambuf {
public:
    explicit FailingSource(std::string good) : good_(std::move(good)) {}

protected:
    std::streamsize xsgetn(char* out, std::streamsize wanted) override {
        if (done_) {
            throw std::runtime_error("read error");
        }
        done_ = true;
        const std::size_t size = std::min(static_cast<std::size_t>(wanted), good_.size());
        good_.copy(out, size);
        return static_cast<std::streamsize>(size);
    }

private:
    std::string good_;
    bool done_ = false;
};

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

std::vector<Read> lineReaderReads(std::streambuf& source, std::size_t count) {
    LineReader lines(source);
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
        const std::vector<Read> expected = getlineReads(input);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kBlock}) {
            // The bytes a text file of the platform holds for these lines.
            ChunkedSource source(platformText(input), chunk);
            EXPECT_EQ(lineReaderReads(source, expected.size() + 2),
                      [&] {
                          std::vector<Read> more = expected;
                          more.push_back({"", true});
                          more.push_back({"", true});
                          return more;
                      }())
                << "input of " << input.size() << " bytes, chunk " << chunk;
        }
    }
}

TEST(LineReader, RandomInputsInShortReads) {
    // Short reads make lines cross the refill points as lines longer than a
    // block do, so small inputs reach the same paths.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 5);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> chunk(1, 9);
    for (int round = 0; round < 2000; ++round) {
        std::string input;
        for (std::size_t size = length(random); size > 0; --size) {
            const int pick = byte(random);
            input.push_back(pick < 2 ? '\n' : pick == 2 ? '\0' : static_cast<char>('a' + pick));
        }
        const std::vector<Read> expected = getlineReads(input);
        ChunkedSource source(platformText(input), chunk(random));
        ASSERT_EQ(lineReaderReads(source, expected.size()), expected) << "round " << round;
    }
}

TEST(LineReader, LinesAroundAndBeyondTheBlockSize) {
    for (std::size_t length :
         {kBlock - 2, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - 1, 2 * kBlock, 3 * kBlock + 5}) {
        std::string input(length, 'x');
        input[0] = 'a';
        input[length - 1] = 'z';
        input += "\nshort\n";
        input += std::string(kBlock / 2, 'y');
        SCOPED_TRACE("line of " + std::to_string(length) + " bytes");
        std::stringbuf source(platformText(input));
        const std::vector<Read> got = lineReaderReads(source, 4);
        EXPECT_EQ(got, getlineReads(input));
    }
}

TEST(LineReader, ASourceThatFailsEndsThere) {
    FailingSource source("first\nsecond");
    EXPECT_EQ(lineReaderReads(source, 4),
              (std::vector<Read>{{"first", false}, {"second", true}, {"", true}, {"", true}}));
}

// All fields of an entry on one line, for comparing records read.
std::string fieldsOf(const ExtPersonType& entry) {
    const AddressType address = entry.getAddress();
    return entry.getFirstName() + "|" + entry.getLastName() + "|" +
           entry.getBirthDate().toString() + "|" + address.getStreet() + "|" + address.getCity() +
           "|" + address.getState() + "|" + address.getZip() + "|" + entry.getPhoneNumber() + "|" +
           entry.getStatus();
}

std::vector<std::string> recordsIn(const std::string& data) {
    std::stringbuf source(platformText(data));
    RecordReader reader(source);
    std::vector<std::string> records;
    while (const std::optional<ExtPersonType> entry = reader.next()) {
        records.push_back(fieldsOf(*entry));
        if (records.size() > 100) {
            ADD_FAILURE() << "the reader does not stop";
            break;
        }
    }
    // Once over, the book stays over.
    EXPECT_FALSE(reader.next().has_value());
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

TEST(RecordReader, ReadsTheBookUpToItsEnd) {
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

TEST(RecordReader, NamesTheEmptyLineThatEndsTheBookWhenMoreFollows) {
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
        std::stringbuf records(each.data);
        RecordReader byRecord(records);
        while (byRecord.next()) {
        }
        EXPECT_EQ(byRecord.strayEmptyLine(), each.strayLine) << each.what;

        std::stringbuf keys(each.data);
        RecordReader byKey(keys);
        for (std::string key; byKey.nextKey(key);) {
        }
        EXPECT_EQ(byKey.strayEmptyLine(), each.strayLine) << each.what << " (keys only)";
    }
}

TEST(RecordReader, TakesTheNameLineApartAtWhiteSpace) {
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

TEST(RecordReader, ReadsTheDateLine) {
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
        const DateType date = RecordReader::parseDate(c.line);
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

TEST(RecordReader, TakesTextLinesWhole) {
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

TEST(RecordReader, ReadsLinesLongerThanABlockWhole) {
    // The boundary between two blocks falls inside, just before, on and
    // just after the line end of a long street.
    const std::string head = "Ann Lee\n7 4 1990\n";
    for (const std::ptrdiff_t shift : {-2, -1, 0, 1, 2}) {
        const std::size_t streetLength =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kBlock - head.size()) + shift);
        std::string street(streetLength, 's');
        street.front() = 'S';
        street.back() = 'e';
        const std::string data = head + street + "\nOakdale\nCA\n987\n555-0101\nfriend\n" + kBo;
        const std::vector<std::string> records = recordsIn(data);
        ASSERT_EQ(records.size(), 2U) << "shift " << shift;
        EXPECT_TRUE(records[0] == "Ann|Lee|7/4/1990|" + street + "|Oakdale|CA|987|555-0101|friend")
            << "shift " << shift;
        EXPECT_EQ(records[1], kBoFields) << "shift " << shift;
    }

    const std::string status(3 * kBlock + 11, 'q');
    const std::vector<std::string> records =
        recordsIn(kAnn.substr(0, kAnn.size() - 7) + status + "\n" + kBo);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_TRUE(records[0] == "Ann|Lee|7/4/1990|Elm Road|Oakdale|CA|987|555-0101|" + status);
    EXPECT_EQ(records[1], kBoFields);
}

}  // namespace
