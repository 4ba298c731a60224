// AtomicFile: a file is replaced as a whole through a temporary file and a
// rename, or, on any failure, left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "line_ends.h"
#include "storage/AtomicFile.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using namespace std::literals;
using testing_support::platformText;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

[[maybe_unused]] mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

Status commitContent(AtomicFile& file, const std::string& content) {
    if (Status opened = file.open(); !opened.ok()) {
        return opened;
    }
    file.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    file.stream().flush();
    return file.commit();
}

TEST(AtomicFile, CommitReplacesTheWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string target = dir.file("data.txt");
    const std::string contents[] = {
        "Ann Lee\n7 4 1990\n",
        "",
        "no line end, a NUL \0 and a CR \r\n"s,
        std::string(3 * (1 << 20) + 17, 'x'),  // more than the write buffer holds
        "short",
    };
    for (const std::string& content : contents) {
        AtomicFile file(target);
        const Status committed = commitContent(file, content);
        EXPECT_TRUE(committed.ok()) << committed.reason();
        EXPECT_TRUE(readFile(target) == platformText(content))
            << "content of " << content.size() << " bytes";
        EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
    }
}

TEST(AtomicFile, TargetIsUntouchedUntilCommit) {
    TempDir dir;
    const std::string target = dir.file("data.txt");
    writeFile(target, "old\n");
    AtomicFile file(target);
    ASSERT_TRUE(file.open().ok());
    file.stream() << "new content\n";
    file.stream().flush();
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(dir.names().size(), 2U) << "the new content goes to a file beside the target";
    const Status committed = file.commit();
    ASSERT_TRUE(committed.ok()) << committed.reason();
    EXPECT_EQ(readFile(target), platformText("new content\n"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
}

TEST(AtomicFile, DestroyingWithoutCommitRemovesTheTemporary) {
    TempDir dir;
    const std::string kept = dir.file("kept.txt");
    const std::string never = dir.file("never.txt");
    writeFile(kept, "old\n");
    {
        AtomicFile file(kept);
        ASSERT_TRUE(file.open().ok());
        file.stream() << "lost\n" << std::string(2 << 20, 'y');
        file.stream().flush();
    }
    {
        AtomicFile file(never);
        ASSERT_TRUE(file.open().ok());
        file.stream() << "lost\n";
    }
    EXPECT_EQ(readFile(kept), "old\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.txt"});
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows files have no permission bits";
#else
    TempDir dir;
    const std::string target = dir.file("data.txt");
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0604}, mode_t{0755}}) {
        writeFile(target, "old\n");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        AtomicFile file(target);
        const Status committed = commitContent(file, "new\n");
        ASSERT_TRUE(committed.ok()) << committed.reason();
        EXPECT_EQ(permissionsOf(target), mode);
    }
#endif
}

TEST(AtomicFile, ANewFileGetsThePermissionsTheUmaskAllows) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no umask";
#else
    TempDir dir;
    const mode_t saved = ::umask(027);
    AtomicFile file(dir.file("new.txt"));
    const Status committed = commitContent(file, "new\n");
    ::umask(saved);
    ASSERT_TRUE(committed.ok()) << committed.reason();
    EXPECT_EQ(permissionsOf(dir.file("new.txt")), mode_t{0640});
#endif
}

TEST(AtomicFile, FailsWhenTheTargetIsADirectory) {
    TempDir dir;
    const std::string target = dir.file("data.txt");
    std::filesystem::create_directory(target);
    writeFile(target + "/inside", "inside\n");
    AtomicFile file(target);
    const Status committed = commitContent(file, "new\n");
    EXPECT_FALSE(committed.ok());
    EXPECT_FALSE(committed.reason().empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"}) << "temporary file left behind";
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(readFile(target + "/inside"), "inside\n");
}

TEST(AtomicFile, FailsWhenTheDirectoryIsMissing) {
    TempDir dir;
    AtomicFile file(dir.file("missing/data.txt"));
    const Status opened = file.open();
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.reason().starts_with("create a temporary file: ")) << opened.reason();
    EXPECT_FALSE(file.commit().ok());
    EXPECT_TRUE(dir.names().empty());
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit (RLIMIT_FSIZE)";
#else
    // A file-size limit makes the writes fail part way; the program ignores
    // the signal such a write raises, and so does this test.
    TempDir dir;
    const std::string target = dir.file("data.txt");
    writeFile(target, "old content\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t{64} * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    std::vector<std::string> errors;
    for (const std::size_t size : {std::size_t{100} * 1024, std::size_t{3} << 20}) {
        AtomicFile file(target);
        const Status committed = commitContent(file, std::string(size, 'z'));
        EXPECT_FALSE(committed.ok()) << size << " bytes";
        errors.push_back(committed.reason());
    }

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    for (const std::string& error : errors) {
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(readFile(target), "old content\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
#endif
}

TEST(AtomicFile, KnowsItsTemporaryNamesAndNoOthers) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {"data.txt.tmp-AbC123", true},
        {"data.txt.tmp-000000", true},
        {"data.txt.tmp-zzzzzz", true},
        {"data.txt.tmp-AbC12", false},
        {"data.txt.tmp-AbC1234", false},
        {"data.txt.tmp-AbC12_", false},
        {"data.txt.tmp-AbC12.", false},
        {"data.txt.tmp-", false},
        {"data.txt", false},
        {"xdata.txt.tmp-AbC123", false},
        {"data.txt.TMP-AbC123", false},
        {"book.txt.tmp-AbC123", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(AtomicFile::isTemporaryName(each.name, "data.txt"), each.temporary) << each.name;
    }
}

TEST(AtomicFile, ItsOwnTemporaryNameIsOneItRemovesAsALeftover) {
    // Killed after open(): the temporary file stays, and is a leftover.
    TempDir dir;
    const std::string target = dir.file("data.txt");
    writeFile(target, "old\n");
    writeFile(dir.file("other.txt.tmp-AbC123"), "not ours\n");
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.open().ok());
        std::vector<std::string> names = dir.names();
        ASSERT_EQ(names.size(), 3U);
        const std::string temporary = names[1];
        EXPECT_TRUE(AtomicFile::isTemporaryName(temporary, "data.txt")) << temporary;
        AtomicFile::removeLeftovers(target);
#ifndef _WIN32
        // Windows removes a file that is still open only once it is closed.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.txt", "other.txt.tmp-AbC123"}));
#endif
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.txt", "other.txt.tmp-AbC123"}));
    EXPECT_EQ(readFile(target), "old\n");
}

}  // namespace
