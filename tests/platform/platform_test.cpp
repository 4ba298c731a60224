// The platform layer where it can be shown without the program around it:
// following links, the book's held directory and what it does with the names
// in it, the one buffered output, and an interrupt that cuts standard output
// short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/OutputBuffer.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using testing_support::readFile;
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

// A stamp tells a file from its absence and from every later change to it,
// and the one a load takes through ReadableFile is the same.
TEST(BookDirectory, AStampTellsEveryChangeOfTheFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    BookDirectory directory;
    ASSERT_TRUE(directory.open(dir.path().string()).ok());
    const std::string path = dir.file("data.txt");
    FileStamp missing;
    ASSERT_TRUE(directory.stamp("data.txt", missing).ok());
    EXPECT_FALSE(missing.exists);

    // In whole seconds from 1970, as the stamp counts them.
    const auto kTouched = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000)));
    const struct {
        const char* change;
        std::function<void()> make;
        bool sameFile;
    } changes[] = {
        {"created", [&] { writeFile(path, "first\n"); }, false},
        {"rewritten in place", [&] { writeFile(path, "second, longer\n"); }, true},
        {"touched", [&] { fs::last_write_time(path, kTouched); }, true},
        {"touched a second later",
         [&] { fs::last_write_time(path, kTouched + std::chrono::seconds(1)); }, true},
        {"replaced",
         [&] {
             writeFile(dir.file("other"), "third\n");
             ASSERT_TRUE(directory.replace("other", "data.txt").ok());
         },
         false},
    };
    FileStamp before = missing;
    for (const auto& each : changes) {
        SCOPED_TRACE(each.change);
        each.make();
        FileStamp after;
        ASSERT_TRUE(directory.stamp("data.txt", after).ok());
        EXPECT_TRUE(after.exists);
        EXPECT_NE(after, before);
        EXPECT_EQ(after.sameFileAs(before), each.sameFile);
        FileStamp again;
        ASSERT_TRUE(directory.stamp("data.txt", again).ok());
        EXPECT_EQ(again, after) << "a stamp of an unchanged file";
        ReadableFile opened;
        ASSERT_TRUE(opened.open(path).ok());
        EXPECT_EQ(opened.stamp(), after);
        before = after;
    }
    // The time counted from 1970, the size in bytes. (Only whole seconds:
    // the C++ library sets no finer time on Windows.)
    fs::last_write_time(path, kTouched);
    FileStamp touched;
    ASSERT_TRUE(directory.stamp("data.txt", touched).ok());
    EXPECT_EQ(touched.modifiedSeconds, 1'700'000'000);
    EXPECT_EQ(touched.modifiedNanoseconds, 0);
    EXPECT_EQ(touched.size, 6U);  // "third\n"
    ASSERT_TRUE(directory.remove("data.txt").ok());
    FileStamp removed;
    ASSERT_TRUE(directory.stamp("data.txt", removed).ok());
    EXPECT_EQ(removed, missing);
}

TEST(BookDirectory, ARenameTakesOnlyAFreeNameAndAReplaceAnyName) {
    TempDir dir;
    BookDirectory directory;
    ASSERT_TRUE(directory.open(dir.path().string()).ok());
    writeFile(dir.file("new"), "new\n");
    writeFile(dir.file("taken"), "taken\n");
    EXPECT_EQ(directory.rename("new", "taken").kind(), Status::Kind::kExists);
    EXPECT_EQ(readFile(dir.file("taken")), "taken\n");
    EXPECT_TRUE(directory.rename("new", "free").ok());
    EXPECT_EQ(directory.remove("new").kind(), Status::Kind::kNotFound);
    EXPECT_TRUE(directory.replace("free", "taken").ok());
    EXPECT_EQ(readFile(dir.file("taken")), "new\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"taken"});
}

// While a session holds its book's directory, a move of it cannot send the
// save elsewhere: Windows refuses the move, POSIX systems let every name go
// with the directory.
TEST(BookDirectory, AMovedDirectoryKeepsItsNames) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path held = dir.path() / "book";
    const fs::path moved = dir.path() / "moved";
    fs::create_directory(held);
    writeFile((held / "data.txt").string(), "kept\n");
    BookDirectory directory;
    ASSERT_TRUE(directory.open(held.string()).ok());
    std::error_code moving;
    fs::rename(held, moved, moving);
#ifdef _WIN32
    EXPECT_TRUE(moving) << "a held directory was moved";
    const fs::path now = held;
#else
    EXPECT_FALSE(moving) << moving.message();
    const fs::path now = moved;
#endif
    FileStamp stamp;
    ASSERT_TRUE(directory.stamp("data.txt", stamp).ok());
    EXPECT_TRUE(stamp.exists);
    NewFile file;
    std::string name;
    ASSERT_TRUE(directory.createFile(".data.txt.", file, name).ok());
    ASSERT_TRUE(file.close().ok());
    EXPECT_TRUE(fs::exists(now / name)) << name;
    std::vector<std::string> names;
    ASSERT_TRUE(directory.list(names).ok());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name, "data.txt"}));
    EXPECT_TRUE(directory.isOwnRegularFile(name));
    EXPECT_FALSE(directory.isOwnRegularFile("missing"));
    directory.close();
#ifdef _WIN32
    fs::rename(held, moved, moving);
    EXPECT_FALSE(moving) << "let go, it moves: " << moving.message();
#endif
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
    EXPECT_EQ(buffer.drain().reason(), "No space left on device");
    out.clear();
    const std::string large(3 << 20, 'x');
    out.write(large.data(), static_cast<std::streamsize>(large.size()));
    out << "third" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_FALSE(buffer.drain().ok());
    EXPECT_EQ(recorded.writes, std::vector<std::string>{"first"});
}

#ifndef _WIN32
// A child of the test writes `listing` to standard output, the pipe `out`,
// inside an InterruptibleOutput, says on `returned` that it came back, then
// writes "after" outside it. It exits 0 if the first was cut short and
// reported written, and every write since too.
[[noreturn]] void writeUntilInterrupted(int out, int returned, bool cancelsQuestions,
                                        const std::string& listing) {
    const int none = ::open("/dev/null", O_WRONLY);
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(none, STDERR_FILENO) < 0) {
        ::_exit(2);
    }
    holdTerminationRequests();
    catchInterrupts("interrupted", cancelsQuestions);
    bool cut = false;
    {
        const InterruptibleOutput output;
        cut = writeStandardOutput(listing.data(), listing.size()).ok();
        cut = ::write(returned, "r", 1) == 1 && cut && output.cut() &&
              writeStandardOutput("dropped", 7).ok();
    }
    ::_exit(cut && writeStandardOutput("after", 5).ok() ? 0 : 1);
}

// An interrupt while the write waits for a full pipe: at a terminal it
// ends that write and drops the rest, and output goes on after the cut;
// otherwise it ends the process. Either way no more than the pipe held was
// written.
TEST(InterruptibleOutput, AnInterruptCutsAWaitingWriteShortOnlyAtATerminal) {
    const std::string listing(1 << 20, 'x');
    for (const bool atTerminal : {true, false}) {
        SCOPED_TRACE(atTerminal ? "interrupts cancel questions" : "they end the process");
        int ends[2];
        int told[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::pipe(told), 0);
        const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
        ASSERT_GT(capacity, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            ::close(told[0]);
            writeUntilInterrupted(ends[1], told[1], atTerminal, listing);
        }
        ::close(ends[1]);
        ::close(told[1]);
        // Full: the child's write waits for room.
        for (int unread = 0; ::ioctl(ends[0], FIONREAD, &unread) == 0 && unread < capacity;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(::kill(child, SIGINT), 0);
        // Read only once the write has come back (or the child has ended):
        // room made earlier would let the waiting write go on. One that
        // never comes back is given up on in the end.
        pollfd back{told[0], POLLIN, 0};
        if (::poll(&back, 1, 60000) != 1) {
            ::kill(child, SIGKILL);
            ADD_FAILURE() << "the write never came back";
        }
        char byte = 0;
        const ssize_t came = ::read(told[0], &byte, 1);
        ::close(told[0]);
        EXPECT_EQ(came, atTerminal ? 1 : 0);
        std::string written;
        char block[1 << 16];
        for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;) {
            written.append(block, static_cast<std::size_t>(got));
        }
        ::close(ends[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), atTerminal ? 0 : kInterruptedExitStatus);
        const std::string shown = listing.substr(0, static_cast<std::size_t>(capacity));
        EXPECT_TRUE(written == (atTerminal ? shown + "after" : shown))
            << written.size() << " bytes, not " << capacity << (atTerminal ? " and after" : "");
    }
}
#endif

}  // namespace
