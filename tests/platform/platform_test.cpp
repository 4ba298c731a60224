// The platform layer where it can be shown without the program around it:
// following links, and the hold on a book's directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Files.h"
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

TEST(BookHold, OneHolderAtATimeUntilItLetsGo) {
    TempDir dir;
    BookHold first;
    ASSERT_TRUE(first.acquire(dir.path().string()).ok());
    {
        BookHold second;
        const Status refused = second.acquire(dir.path().string());
        EXPECT_EQ(refused.kind(), Status::Kind::kInUse);
        EXPECT_FALSE(second.held());
    }
    first.release();
    BookHold third;
    EXPECT_TRUE(third.acquire(dir.path().string()).ok());
}

TEST(BookHold, AMissingDirectoryIsNoHold) {
    BookHold hold;
    const Status failed = hold.acquire("/no/such/directory");
    EXPECT_EQ(failed.kind(), Status::Kind::kNotFound);
    EXPECT_FALSE(hold.held());
}

}  // namespace
