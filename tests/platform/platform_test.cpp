// The platform layer where it can be shown without the program around it:
// following links, the hold on a book's directory, and the one buffered
// output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/OutputBuffer.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using testing_support::TempDir;
using testing_support::writeFile;

#ifndef _WIN32
void makeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}
#endif

TEST(ResolveLinks, FollowsEveryLinkToTheFirstNameThatIsNone) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows takes the book's name as it stands, links unfollowed";
#else
    TempDir dir;
    const std::string base = dir.path().string();
    ASSERT_EQ(::mkdir((base + "/sub").c_str(), 0755), 0);
    writeFile(base + "/book.txt", "x");
    writeFile(base + "/sub/book.txt", "x");
    makeLink("book.txt", base + "/relative");
    makeLink(base + "/book.txt", base + "/absolute");
    makeLink("sub/inner", base + "/into-sub");
    makeLink("book.txt", base + "/sub/inner");  // relative to sub/, not to base
    makeLink("missing.txt", base + "/dangling");
    makeLink("relative", base + "/chain");
    makeLink("loop-b", base + "/loop-a");
    makeLink("loop-a", base + "/loop-b");
    // A chain of exactly kMaxLinkDepth links ends; one more is too many.
    for (int i = 0; i <= kMaxLinkDepth; ++i) {
        makeLink(i == 0 ? "book.txt" : "deep" + std::to_string(i - 1),
                 base + "/deep" + std::to_string(i));
    }
    const struct {
        std::string path;
        std::string target;  // empty: fails
    } cases[] = {
        {base + "/book.txt", base + "/book.txt"},
        {base + "/missing.txt", base + "/missing.txt"},
        {base + "/relative", base + "/book.txt"},
        {base + "/absolute", base + "/book.txt"},
        {base + "/into-sub", base + "/sub/book.txt"},
        {base + "/dangling", base + "/missing.txt"},
        {base + "/chain", base + "/book.txt"},
        {base + "/deep" + std::to_string(kMaxLinkDepth - 1), base + "/book.txt"},
        {base + "/deep" + std::to_string(kMaxLinkDepth), ""},
        {base + "/loop-a", ""},
    };
    for (const auto& each : cases) {
        std::string target;
        const Status resolved = resolveLinks(each.path, target);
        if (each.target.empty()) {
            EXPECT_FALSE(resolved.ok()) << each.path;
            EXPECT_EQ(resolved.reason(), "Too many levels of symbolic links") << each.path;
        } else {
            EXPECT_TRUE(resolved.ok()) << each.path << ": " << resolved.reason();
            EXPECT_EQ(target, each.target) << each.path;
        }
    }
#endif
}

TEST(ResolveLinks, ABareNameStaysInTheWorkingDirectory) {
    std::string target;
    ASSERT_TRUE(resolveLinks("no-such-file-here.txt", target).ok());
    EXPECT_EQ(target, "no-such-file-here.txt");
}

TEST(BookDirectory, OneHolderAtATimeUntilItLetsGo) {
    TempDir dir;
    BookDirectory first;
    ASSERT_TRUE(first.open(dir.path().string()).ok());
    {
        BookDirectory second;
        const Status refused = second.open(dir.path().string());
        EXPECT_EQ(refused.kind(), Status::Kind::kInUse);
        EXPECT_FALSE(second.isOpen());
    }
    first.close();
    BookDirectory third;
    EXPECT_TRUE(third.open(dir.path().string()).ok());
}

TEST(BookDirectory, AMissingDirectoryIsNoHold) {
    BookDirectory hold;
    const Status failed = hold.open("/no/such/directory");
    EXPECT_EQ(failed.kind(), Status::Kind::kNotFound);
    EXPECT_FALSE(hold.isOpen());
}

// What a sink was given, call by call; it fails from call `failFrom` on.
struct RecordingSink {
    std::vector<std::string> writes;
    std::size_t failFrom = static_cast<std::size_t>(-1);

    OutputBuffer::Sink sink() {
        return [this](const char* data, std::size_t size) {
            if (writes.size() >= failFrom) {
                return Status(Status::Kind::kOther, "No space left on device");
            }
            writes.emplace_back(data, size);
            return Status();
        };
    }
    std::string all() const {
        std::string text;
        for (const std::string& each : writes) {
            text += each;
        }
        return text;
    }
};

// `text` with each newline as the platform's line end.
std::string withLineEnds(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += kLineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

// Pieces that fit, pieces that fill the buffer across its end, and pieces
// larger than the whole buffer all come out once, in order.
TEST(OutputBuffer, EveryPieceComesOutInOrderWhateverItsSize) {
    std::vector<std::string> pieces;
    for (int i = 0; i < 200000; ++i) {  // some MiB, past the buffer's end
        pieces.push_back("line " + std::to_string(i) + "\n");
    }
    pieces.push_back(std::string(3 << 20, 'x') + "\n");
    pieces.push_back("after the large one\n");
    pieces.push_back(std::string(5 << 20, 'y'));
    pieces.push_back("z");
    std::string expected;
    RecordingSink recorded;
    OutputBuffer buffer(recorded.sink(), /*flushWrites=*/false);
    std::ostream out(&buffer);
    for (const std::string& piece : pieces) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.put('.');
        expected += piece + ".";
    }
    ASSERT_TRUE(out.good());
    ASSERT_TRUE(buffer.drain().ok());
    // Megabytes: compared here, not by a diff of the two.
    const std::string written = recorded.all();
    expected = withLineEnds(expected);
    EXPECT_EQ(written.size(), expected.size());
    const auto [at, unused] =
        std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE(written == expected) << "first difference at byte " << (at - written.begin());
}

// Standard output's flush writes out what is gathered; a save's file is
// written only when drained, however often a record's lines flush it.
TEST(OutputBuffer, AFlushWritesOutOnlyWithFlushWrites) {
    for (const bool flushWrites : {true, false}) {
        RecordingSink recorded;
        OutputBuffer buffer(recorded.sink(), flushWrites);
        std::ostream out(&buffer);
        out << "Option: " << std::flush;
        EXPECT_EQ(recorded.all(), flushWrites ? "Option: " : "") << flushWrites;
        out << "1\n" << std::flush;
        ASSERT_TRUE(buffer.drain().ok());
        EXPECT_EQ(recorded.all(), withLineEnds("Option: 1\n")) << flushWrites;
    }
}

// The first failed write is kept: nothing reaches the sink after it, and
// every later write and flush fails.
TEST(OutputBuffer, TheFirstFailureStopsEveryLaterWrite) {
    RecordingSink recorded;
    recorded.failFrom = 1;
    OutputBuffer buffer(recorded.sink(), /*flushWrites=*/true);
    std::ostream out(&buffer);
    out << "first" << std::flush;
    ASSERT_TRUE(out.good());
    out << "second" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(buffer.failure().reason(), "No space left on device");
    out.clear();
    const std::string large(3 << 20, 'x');
    out.write(large.data(), static_cast<std::streamsize>(large.size()));
    out << "third" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_FALSE(buffer.drain().ok());
    EXPECT_EQ(recorded.writes, std::vector<std::string>{"first"});
}

}  // namespace
