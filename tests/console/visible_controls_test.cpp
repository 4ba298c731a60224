// The visible form of control characters in listings for a terminal, and
// the stream buffer that applies it to text written in pieces.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "console/VisibleControls.h"

using namespace addressbook;

namespace {

using namespace std::literals;

const struct {
    std::string bytes;
    std::string visible;
} kForms[] = {
    {"Lee, Ann", "Lee, Ann"},
    {"", ""},
    {"\x1b]0;title\x07", "^[]0;title^G"},
    {"\x1b[2J", "^[[2J"},
    {"bad\x7f", "bad^?"},
    {"\0"s, "^@"},
    {"\x01\x08\x0b\x0c\r\x1f", "^A^H^K^L^M^_"},
    {"a\tb\nc", "a\tb\nc"},  // tab and line feed lay text out
    {"\xc2\x80", "\\u0080"},
    {"\xc2\x9b"
     "2J",
     "\\u009b2J"},  // the one-byte CSI
    {"\xc2\x9f", "\\u009f"},
    {"\xc2\xa0 \xc2\x7f", "\xc2\xa0 \xc2^?"},  // C2 before anything else stays
    {"\xc2\xc2\x85", "\xc2\\u0085"},
    {"K\xc3\xa9vin \xe2\x82\xac", "K\xc3\xa9vin \xe2\x82\xac"},  // other UTF-8 as it is
    {"\x80\x9f", "\x80\x9f"},  // a lone continuation byte is not a control
    {"end\xc2", "end\xc2"},
    {" ~\x20", " ~ "},
};

// Writes `bytes` through the buffer in pieces of `size` bytes.
std::string throughBuffer(const std::string& bytes, std::size_t size) {
    std::ostringstream target;
    {
        VisibleControlsBuf buf(*target.rdbuf());
        std::ostream out(&buf);
        for (std::size_t at = 0; at < bytes.size(); at += size) {
            out << bytes.substr(at, size);
        }
    }
    return target.str();
}

TEST(VisibleForm, ShowsControlsAndPassesEverythingElse) {
    for (const auto& c : kForms) {
        EXPECT_EQ(throughBuffer(c.bytes, c.bytes.size() + 1), c.visible)
            << "bytes " << testing::PrintToString(c.bytes);
    }
}

TEST(VisibleForm, TellsWhichTextHoldsControls) {
    for (const auto& c : kForms) {
        const bool plain =
            c.bytes == c.visible && c.bytes.find_first_of("\t\n") == std::string::npos;
        EXPECT_EQ(hasControlCharacters(c.bytes), !plain) << testing::PrintToString(c.bytes);
    }
}

TEST(VisibleControlsBuf, GivesTheSameFormWhereverTheTextIsCut) {
    for (const auto& c : kForms) {
        for (const std::size_t size : {1, 2, 3, 100}) {
            EXPECT_EQ(throughBuffer(c.bytes, size), c.visible)
                << testing::PrintToString(c.bytes) << " in pieces of " << size;
        }
    }
}

TEST(VisibleControlsBuf, AFlushSendsAWaitingC2AsItIs) {
    std::ostringstream target;
    VisibleControlsBuf buf(*target.rdbuf());
    std::ostream out(&buf);
    out << "a\xc2" << std::flush;
    EXPECT_EQ(target.str(), "a\xc2");
    out << "\x85" << std::flush;  // no longer one character with the C2
    EXPECT_EQ(target.str(), "a\xc2\x85");
}

// A stream buffer that takes nothing, as a terminal that has gone away.
class RefusingBuf : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(VisibleControlsBuf, AFailingTargetFailsTheStream) {
    RefusingBuf refusing;
    VisibleControlsBuf buf(refusing);
    std::ostream out(&buf);
    out << "text";
    EXPECT_TRUE(out.bad());
}

}  // namespace
