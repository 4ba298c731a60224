// The byte-text helpers: white space, reading a leading integer as a stream
// reads it, comparing keys given in pieces, and unformatted writing.
#include "records/Text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "records/PersonType.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using namespace std::literals;

// Reduces a comparison result to -1, 0 or 1. string::compare promises only the sign of its result,
// so two correct comparisons may return different numbers.
int sign(int value) { return (value > 0) - (value < 0); }

TEST(TextBlanks, AreTheClassicLocaleWhiteSpace) {
    // std::isspace depends on the process's locale. In another locale it could accept more bytes,
    // and the expected values below would no longer be the classic ones.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // The counter is an int so that it can reach 256 and end the loop, and so that isspace gets 0
    // to 255: a negative char passed to it would be undefined behaviour.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(isBlankByte(c), std::isspace(byte) != 0) << "byte " << byte;
    }
    // The near misses matter most: a NUL, the two bytes of a UTF-8 no-break space, and a lone 0x85
    // are not blanks. The s suffix keeps the text after the NUL, which a plain literal would lose
    // on conversion.
    const struct {
        std::string text;
        bool blank;
    } cases[] = {
        {"", false},      {"Ann", false},      {"Mary Ann", true}, {"Ann\t", true},
        {"\vAnn", true},  {"A\fB", true},      {"Ann\r", true},    {"A\nB", true},
        {"A\0B"s, false}, {"\xc2\xa0", false}, {"\x85", false},    {"O'Neil-Smith", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containsBlank(c.text), c.blank) << '"' << c.text << '"';
    }
}

// What `std::istringstream >> int` makes of `text`: the value, or nothing
// when the read fails, and the part of the text left unread on success.
struct StreamRead {
    std::optional<std::int32_t> value;
    std::string rest;
};

// The order of the checks matters. An empty text sets both the fail and the end bit, so failure is
// tested first. "7" reaches the end but succeeds, so nothing is left, and that is settled before
// tellg, which gives -1 on a stream already at its end.
StreamRead streamRead(const std::string& text) {
    std::istringstream in(text);
    int value = 0;
    in >> value;
    if (in.fail()) {
        // A number out of range, such as 2147483648, also lands here. The stream stores the
        // nearest limit in value, which is dropped, and the whole text counts as unread.
        return {std::nullopt, text};
    }
    if (in.eof()) {
        return {value, ""};
    }
    return {value, text.substr(static_cast<std::size_t>(in.tellg()))};
}

TEST(TextScanInt32, ReadsAsAStreamReadsAnInt) {
    // Some literals are split in two because an escape would swallow the next digit: "\xff7" would
    // be one overlong hex escape and "\07" a single byte. The s suffix keeps the bytes after a
    // NUL.
    const std::string inputs[] = {
        "7",
        "  7",
        "\t7",
        " \t\v\f\r7",
        "\n7",
        "+7",
        "-7",
        "-0",
        "+0",
        "007",
        "- 7",
        "+ 7",
        "+",
        "-",
        "+-7",
        "--7",
        "",
        "   ",
        "\t",
        "7abc",
        " 7abc",
        "7 8",
        "7-",
        "abc",
        "x7",
        "0x10",
        "1e5",
        "3.9",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "+2147483647",
        "+2147483648",
        "4294967296",
        "4294967297",
        "99999999999999999999999",
        "-99999999999999999999999",
        "00000000000000000000000000000000012",
        "000000000000000000002147483648",
        "2147483647999",
        "\xff"
        "7",
        "7\xff",
        "7\0"
        "8"s,
        "\0"
        "7"s,
        "1234567890",
        "-1234567890",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE("input \"" + input + "\"");
        const StreamRead expected = streamRead(input);
        // scanInt32 moves the start of the view it is given, so each input gets its own view. From
        // "3.9" it returns 3 and leaves ".9"; when it fails, the view must still hold the whole
        // input.
        std::string_view text = input;
        const std::optional<std::int32_t> got = scanInt32(text);
        EXPECT_EQ(got, expected.value);
        EXPECT_EQ(std::string(text), expected.rest);
    }
}

TEST(TextScanInt32, ReadsSuccessiveNumbers) {
    // The first call skips the blank, reads "07" as 7 and leaves "  04\t1990 rest". A leading zero
    // does not mean octal, and the blank after a number is left for the next call to skip.
    std::string_view text = " 07  04\t1990 rest";
    EXPECT_EQ(scanInt32(text), 7);
    EXPECT_EQ(scanInt32(text), 4);
    EXPECT_EQ(scanInt32(text), 1990);
    EXPECT_EQ(text, " rest");
    EXPECT_EQ(scanInt32(text), std::nullopt);
    EXPECT_EQ(text, " rest") << "a failed read must leave the text as it was";
}

// Builds the whole key that compareJoined is meant to compare without building. Appending views
// keeps any NUL bytes inside the pieces.
std::string joined(const std::vector<std::string_view>& pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

// A book holds millions of fields: a long one must take no more room than a
// string made to its size, whatever the field held before.
TEST(TextAssign, CopiesTheTextIntoNoMoreRoomThanItNeeds) {
    const std::string longText(20, 'x');  // past every short-string room
    const std::string_view texts[] = {"", "a", "Main St", longText, "Springfield"};
    // Goes through all 25 ordered pairs, so each text is assigned over a longer, a shorter and an
    // equal one where the list has them.
    for (const std::string_view before : texts) {
        for (const std::string_view text : texts) {
            std::string field(before);
            assignText(field, text);
            EXPECT_EQ(field, text);
            // The field may keep the room it had or take what a new string of this text takes,
            // whichever is larger. Growth that doubles the old room could go past that: 15 bytes
            // doubled is 30 where 20 are needed.
            EXPECT_LE(field.capacity(),
                      std::max(std::string(before).capacity(), std::string(text).capacity()))
                << "'" << before << "' then '" << text << "'";
        }
    }
}

TEST(TextCompareJoined, AgreesWithStringCompareOnBuiltKeys) {
    using Pieces = std::vector<std::string_view>;
    // Many pairs split the same bytes at different places: "Van" + " " + "Dyke Ann" and "Van Dyke"
    // + " " + "Ann" are both "Van Dyke Ann" and must compare equal. Others need unsigned bytes,
    // where 0xFF comes after 'a', or put a key before a longer one it begins.
    const struct {
        Pieces a;
        Pieces b;
    } cases[] = {
        {{"Lee", " ", "Ann"}, {"Lee", " ", "Ann"}},
        {{"Lee", " ", "Ann"}, {"Lee", " ", "Anna"}},
        {{"Lee", " ", "Ann"}, {"Leeds", " ", "Al"}},
        {{"Smith", " ", "Bob"}, {"smith", " ", "Al"}},
        {{"Zed", " ", "Al"}, {"adams", " ", "Al"}},
        {{"Van", " ", "Dyke Ann"}, {"Van Dyke", " ", "Ann"}},
        {{"\xff", " ", ""}, {"a", " ", ""}},
        {{"a\0"sv, " ", ""}, {"a", " ", ""}},
        {{"", " ", ""}, {"", " ", ""}},
        {{"", " ", ""}, {"", " ", "\0"sv}},
        {{}, {}},
        {{}, {""}},
        {{}, {"a"}},
        {{"", "", ""}, {"a"}},
        {{"ab", "", "c"}, {"abc"}},
        {{"ab", "", "c"}, {"a", "bd"}},
        {{"Lee Ann"}, {"Lee", " ", "Ann"}},
        {{"Lee Ann "}, {"Lee", " ", "Ann"}},
    };
    for (const auto& c : cases) {
        const std::string a = joined(c.a);
        const std::string b = joined(c.b);
        SCOPED_TRACE("\"" + a + "\" against \"" + b + "\"");
        // Both orders are checked, since a comparison may handle running out of pieces on the left
        // and on the right by different branches.
        EXPECT_EQ(sign(compareJoined(c.a, c.b)), sign(a.compare(b)));
        EXPECT_EQ(sign(compareJoined(c.b, c.a)), sign(b.compare(a)));
    }
}

TEST(TextCompareJoined, AgreesWithStringCompareOnRandomPieces) {
    // A small alphabet makes equal and prefix-related keys common; the space
    // is the name separator, 0xFF and NUL test unsigned byte order.
    const char alphabet[] = {'a', 'b', 'A', ' ', '\xff', '\0', '\x80'};
    // The fixed seed makes every run with the same library draw the same pieces, so a reported
    // round can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pieceCount(0, 4);
    std::uniform_int_distribution<int> pieceLength(0, 3);
    // The array is a list of characters without a closing NUL, so sizeof gives 7 and the last
    // index is 6; the NUL in it is a letter like the others.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 1);
    const auto makePieces = [&](std::vector<std::string>& store) {
        store.clear();
        const int count = pieceCount(random);
        for (int i = 0; i < count; ++i) {
            std::string piece;
            for (int length = pieceLength(random); length > 0; --length) {
                piece.push_back(alphabet[letter(random)]);
            }
            store.push_back(piece);
        }
    };
    std::vector<std::string> a;
    std::vector<std::string> b;
    int equal = 0;
    for (int round = 0; round < 200000; ++round) {
        makePieces(a);
        makePieces(b);
        // The views are made only after makePieces has finished, because a growing vector moves
        // its strings and views taken earlier could dangle.
        const std::vector<std::string_view> va(a.begin(), a.end());
        const std::vector<std::string_view> vb(b.begin(), b.end());
        const std::string ja = joined(va);
        const std::string jb = joined(vb);
        const int expected = sign(ja.compare(jb));
        equal += expected == 0 ? 1 : 0;
        // Stops at the first mismatch; otherwise one mistake could produce a failure for a large
        // share of the 200000 rounds.
        ASSERT_EQ(sign(compareJoined(va, vb)), expected)
            << "round " << round << ": \"" << ja << "\" against \"" << jb << "\"";

        // The records compare their keys through it.
        if (a.size() >= 2 && b.size() >= 2) {
            // The constructor takes the first name first, while the key starts with the last name,
            // so a[0] is the last name and the key is a[0] + " " + a[1]. Further pieces are
            // ignored.
            const PersonType p(a[1], a[0]);
            const PersonType q(b[1], b[0]);
            ASSERT_EQ(sign(p.compareNameKey(q)), sign(p.getNameKey().compare(q.getNameKey())))
                << "round " << round;
            // The overload that takes a built key must order names just as the one that takes a
            // record does.
            ASSERT_EQ(sign(p.compareNameKey(q.getNameKey())),
                      sign(p.getNameKey().compare(q.getNameKey())))
                << "round " << round;
        }
    }
    // Guards the test itself: if a change to the alphabet or the lengths made equal keys rare, the
    // equal case would hardly be tested and nothing else would tell.
    EXPECT_GT(equal, 1000) << "the alphabet should give many equal keys";
}

TEST(TextWrite, IsUnformattedAndOnlyALineFlushes) {
    testing_support::SyncRecorder recorder;
    std::ostream out(&recorder);
    out.width(10);
    out.fill('.');
    // Four bytes including a NUL, with no padding although the width is 10, and no flush.
    // writeLine then adds "d" and a line feed, which makes six bytes, so the single flush is
    // recorded at 6.
    writeText(out, "ab\0c"s);
    EXPECT_TRUE(recorder.syncs().empty());
    writeLine(out, "d");
    EXPECT_EQ(recorder.text(), "ab\0cd\n"s);
    EXPECT_EQ(recorder.syncs(), std::vector<std::size_t>{6});
    EXPECT_EQ(out.width(), 10);
    EXPECT_EQ(out.fill(), '.');
}

// A stream buffer that takes every byte but cannot be flushed.
class UnflushableBuffer : public testing_support::SyncRecorder {
protected:
    // A result of -1 is how a stream buffer reports a failed flush; the stream turns it into
    // badbit. The bytes themselves are still accepted, so only the flush can cause the failure.
    int sync() override { return -1; }
};

TEST(TextWrite, AFailedLineSetsBadbitAndAFailedStreamGetsNothing) {
    UnflushableBuffer unflushable;
    std::ostream out(&unflushable);
    writeLine(out, "line");
    EXPECT_TRUE(out.bad());

    testing_support::SyncRecorder recorder;
    std::ostream failed(&recorder);
    // With failbit set the stream is no longer good, so writeLine must neither write nor flush.
    // This lets a caller write many lines and check the stream once at the end.
    failed.setstate(std::ios::failbit);
    writeLine(failed, "line");
    EXPECT_EQ(recorder.text(), "");
    EXPECT_TRUE(recorder.syncs().empty());
}

}  // namespace
