// AtomicFile: a file is replaced as a whole through a temporary file and a
// rename, or, on any failure, left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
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

// Marked as maybe unused because only the POSIX branches call it. The mask drops the file-type
// bits and keeps the nine permission bits with set-uid, set-gid and sticky. If stat fails, the
// zeroed struct makes the result 0.
[[maybe_unused]] mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A temporary directory, held open as the program holds its book's.
class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.open(dir.path().string()).ok()); }

    // Declared before the BookDirectory, so it is constructed first and destroyed last: the handle
    // on the directory goes away before the temporary directory does.
    TempDir dir;
    BookDirectory directory;
};

// Runs the full sequence a save needs: open, write, flush, commit. Only a failed open returns
// early; a failed write is not checked here, because commit has to report it. Writing by length
// keeps NUL bytes in the content.
Status commitContent(AtomicFile& file, const std::string& content) {
    if (Status opened = file.open(); !opened.ok()) {
        return opened;
    }
    file.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    file.stream().flush();
    return file.commit();
}

TEST_F(AtomicFileTest, CommitReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string target = dir.file("data.txt");
    // The order counts: the file does not exist for the first content, and "short" follows more
    // than three million bytes, so a commit that overwrote the old file in place would leave a
    // long tail behind.
    const std::string contents[] = {
        "Ann Lee\n7 4 1990\n",
        "",
        "no line end, a NUL \0 and a CR \r\n"s,
        std::string(3 * (1 << 20) + 17, 'x'),  // more than the write buffer holds
        "short",
    };
    for (const std::string& content : contents) {
        AtomicFile file(directory, "data.txt");
        const Status committed = commitContent(file, content);
        EXPECT_TRUE(committed.ok()) << committed.reason();
        // Compares inside EXPECT_TRUE so that a mismatch prints only the size, not megabytes of
        // text.
        EXPECT_TRUE(readFile(target) == platformText(content))
            << "content of " << content.size() << " bytes";
        EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
    }
}

TEST_F(AtomicFileTest, TargetIsUntouchedUntilCommit) {
    const std::string target = dir.file("data.txt");
    writeFile(target, "old\n");
    AtomicFile file(directory, "data.txt");
    ASSERT_TRUE(file.open().ok());
    file.stream() << "new content\n";
    // Without the flush the new text might still sit in memory, and an unchanged target would
    // prove nothing.
    file.stream().flush();
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(dir.names().size(), 2U) << "the new content goes to a file beside the target";
    const Status committed = file.commit();
    ASSERT_TRUE(committed.ok()) << committed.reason();
    EXPECT_EQ(readFile(target), platformText("new content\n"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
}

TEST_F(AtomicFileTest, DestroyingWithoutCommitRemovesTheTemporary) {
    const std::string kept = dir.file("kept.txt");
    const std::string never = dir.file("never.txt");
    writeFile(kept, "old\n");
    {
        AtomicFile file(directory, "kept.txt");
        ASSERT_TRUE(file.open().ok());
        // About two megabytes, so that the abandoned file really holds data on disk and is not
        // just an empty name.
        file.stream() << "lost\n" << std::string(2 << 20, 'y');
        file.stream().flush();
    }
    {
        AtomicFile file(directory, "never.txt");
        ASSERT_TRUE(file.open().ok());
        // No flush here, so text may still be waiting in the buffer when the object is destroyed.
        // There is also no earlier file, and none may appear.
        file.stream() << "lost\n";
    }
    EXPECT_EQ(readFile(kept), "old\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.txt"});
}

TEST_F(AtomicFileTest, KeepsThePermissionsOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows files have no permission bits";
#else
    const std::string target = dir.file("data.txt");
    // The content goes to a newly created file, so the old mode has to be carried over on purpose.
    // None of these modes is 0644, which a new file gets under the common umask 022, so a lost
    // mode cannot pass by chance.
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0604}, mode_t{0755}}) {
        writeFile(target, "old\n");
        // Set with chmod because, unlike the mode given when a file is created, it is not reduced
        // by the umask.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        AtomicFile file(directory, "data.txt");
        const Status committed = commitContent(file, "new\n");
        ASSERT_TRUE(committed.ok()) << committed.reason();
        EXPECT_EQ(permissionsOf(target), mode);
    }
#endif
}

TEST_F(AtomicFileTest, ANewFileGetsThePermissionsTheUmaskAllows) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no umask";
#else
    // The umask belongs to the whole process, so it is put back before the ASSERT below, which
    // could leave the test early. Ordinary new files ask for 0666, and 0666 without the bits of
    // 027 is 0640.
    const mode_t saved = ::umask(027);
    AtomicFile file(directory, "new.txt");
    const Status committed = commitContent(file, "new\n");
    ::umask(saved);
    ASSERT_TRUE(committed.ok()) << committed.reason();
    EXPECT_EQ(permissionsOf(dir.file("new.txt")), mode_t{0640});
#endif
}

TEST_F(AtomicFileTest, FailsWhenTheTargetIsADirectory) {
    const std::string target = dir.file("data.txt");
    std::filesystem::create_directory(target);
    // A file inside makes the directory non-empty, so the test also shows that its content
    // survives the failed commit.
    writeFile(target + "/inside", "inside\n");
    AtomicFile file(directory, "data.txt");
    const Status committed = commitContent(file, "new\n");
    EXPECT_FALSE(committed.ok());
    EXPECT_FALSE(committed.reason().empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"}) << "temporary file left behind";
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(readFile(target + "/inside"), "inside\n");
}

TEST_F(AtomicFileTest, FailsWhenTheDirectoryIsGone) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows keeps a held directory from being removed";
#else
    // rmdir removes only an empty directory, so this must come before anything is written. The
    // fixture still holds the directory open, but no file can be created in it any more.
    ASSERT_EQ(::rmdir(dir.path().c_str()), 0);
    AtomicFile file(directory, "data.txt");
    // Calls open directly instead of through commitContent, because the start of the message is
    // checked and commit is then called on a file that never opened: it must report a failure too.
    const Status opened = file.open();
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.reason().starts_with("create a temporary file: ")) << opened.reason();
    EXPECT_FALSE(file.commit().ok());
#endif
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit (RLIMIT_FSIZE)";
#else
    // A file-size limit makes the writes fail part way; the program ignores
    // the signal such a write raises, and so does this test.
    const std::string target = dir.file("data.txt");
    writeFile(target, "old content\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    rlimit small = saved;
    // 64 KiB is 65536 bytes, less than both sizes below (102400 and 3145728), so each write runs
    // into the limit, one of them after a much longer text than the other.
    small.rlim_cur = rlim_t{64} * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    // The reasons are collected and checked later, and the loop uses EXPECT, so nothing leaves the
    // test while the limit is in force. The limit covers every file this process writes, including
    // a log the test output may go to.
    std::vector<std::string> errors;
    for (const std::size_t size : {std::size_t{100} * 1024, std::size_t{3} << 20}) {
        AtomicFile file(directory, "data.txt");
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

TEST_F(AtomicFileTest, KnowsItsTemporaryNamesAndNoOthers) {
    // The pattern is a dot, the target's name, ".addressbook-" and exactly six letters or digits.
    // "AbC12" is one short, "AbC1234" one too many, and "AbC12_" has a character outside the set.
    // A loose match would be costly, since matching files are deleted as leftovers.
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".data.txt.addressbook-AbC123", true},
        {".data.txt.addressbook-000000", true},
        {".data.txt.addressbook-zzzzzz", true},
        {".data.txt.addressbook-AbC12", false},
        {".data.txt.addressbook-AbC1234", false},
        {".data.txt.addressbook-AbC12_", false},
        {".data.txt.addressbook-AbC12.", false},
        {".data.txt.addressbook-", false},
        {"data.txt.addressbook-AbC123", false},
        {".xdata.txt.addressbook-AbC123", false},
        {".data.txt.Addressbook-AbC123", false},
        {".book.txt.addressbook-AbC123", false},
        // The names a person gives, or an older build gave, are not its own.
        {"data.txt.tmp-AbC123", false},
        {"data.txt.tmp-backup", false},
        {"data.txt.tmp-2024v2", false},
        {"data.txt", false},
    };
    for (const auto& each : cases) {
        // The target's name is part of the question: the same shape built on book.txt is no
        // temporary of data.txt, so two books in one directory do not remove each other's files.
        EXPECT_EQ(AtomicFile::isTemporaryName(each.name, "data.txt"), each.temporary) << each.name;
    }
}

TEST_F(AtomicFileTest, ItsOwnTemporaryNameIsOneItRemovesAsALeftover) {
    // Killed after open(): the temporary file stays, and is a leftover.
    const std::string target = dir.file("data.txt");
    writeFile(target, "old\n");
    writeFile(dir.file("other.txt.tmp-AbC123"), "not ours\n");
    {
        AtomicFile file(directory, "data.txt");
        ASSERT_TRUE(file.open().ok());
        std::vector<std::string> names = dir.names();
        // The three names are the target, the unrelated file and the new temporary, whose random
        // part the test cannot know in advance.
        ASSERT_EQ(names.size(), 3U);
        const std::string temporary = names[0];  // hidden: its dot sorts first
        EXPECT_TRUE(AtomicFile::isTemporaryName(temporary, "data.txt")) << temporary;
        // The cleanup takes the file away while the object still has it open, so the destructor at
        // the end of the block must cope with a temporary that is already gone.
        AtomicFile::removeLeftovers(directory, "data.txt");
#ifndef _WIN32
        // Windows removes a file that is still open only once it is closed.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.txt", "other.txt.tmp-AbC123"}));
#endif
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.txt", "other.txt.tmp-AbC123"}));
    EXPECT_EQ(readFile(target), "old\n");
}

TEST_F(AtomicFileTest, LeavesWhatIsNoLeftoverOfItsOwn) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: links and owners";
#else
    // Shaped as its own, but a link, a directory or another user's file:
    // none of them a killed save's.
    writeFile(dir.file("data.txt"), "old\n");
    writeFile(dir.file("elsewhere"), "kept\n");
    // The link points to a file that is also expected to remain, so the cleanup may neither delete
    // the link nor follow it.
    ASSERT_EQ(::symlink("elsewhere", dir.file(".data.txt.addressbook-Link00").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file(".data.txt.addressbook-Dir000").c_str(), 0755), 0);
    writeFile(dir.file(".data.txt.addressbook-Other0"), "theirs\n");
    // Only root can give a file to another user. For anyone else "Other0" remains the test's own
    // file and is rightly removed as a leftover, so the expected list depends on this.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file(".data.txt.addressbook-Other0").c_str(), 65534, 65534), 0);
    }
    // The one name that must go in every run. Without it, a cleanup that removed nothing would
    // pass when run as root.
    writeFile(dir.file(".data.txt.addressbook-Mine00"), "killed\n");
    AtomicFile::removeLeftovers(directory, "data.txt");
    std::vector<std::string> expected = {".data.txt.addressbook-Dir000",
                                         ".data.txt.addressbook-Link00", "data.txt", "elsewhere"};
    if (root) {
        // The list is in byte order, where Dir000, Link00 and Other0 come before "data.txt", so
        // the new name belongs at index 2.
        expected.insert(expected.begin() + 2, ".data.txt.addressbook-Other0");
    }
    EXPECT_EQ(dir.names(), expected);
#endif
}

TEST_F(AtomicFileTest, CommitBesideTakesTheFirstFreeNameAndLeavesTheTarget) {
    writeFile(dir.file("data.txt"), "theirs\n");
    writeFile(dir.file("data.txt.unsaved-1"), "taken\n");
    writeFile(dir.file("data.txt.unsaved-1-2"), "taken\n");
    // The first pass finds the plain name and "-2" taken and gets "-3". That file stays, so the
    // second pass moves on to "-4". No file that already exists is overwritten.
    for (const char* expected : {"data.txt.unsaved-1-3", "data.txt.unsaved-1-4"}) {
        AtomicFile file(directory, "data.txt");
        ASSERT_TRUE(file.open().ok());
        // Not flushed here, so commitBeside itself has to see that the buffered text reaches the
        // file.
        file.stream() << "ours\n";
        // Works in both directions: it goes in as the wanted name and comes out as the name
        // actually taken, which a caller needs in order to tell the user where the text went.
        std::string name = "data.txt.unsaved-1";
        const Status committed = file.commitBeside(name);
        ASSERT_TRUE(committed.ok()) << committed.reason();
        EXPECT_EQ(name, expected);
        EXPECT_EQ(readFile(dir.file(name)), platformText("ours\n"));
    }
    EXPECT_EQ(readFile(dir.file("data.txt")), "theirs\n");
    EXPECT_EQ(readFile(dir.file("data.txt.unsaved-1-2")), "taken\n");
    // Five names: the target, the two taken ones and the two written here. A sixth would be a
    // temporary left behind.
    EXPECT_EQ(dir.names().size(), 5U) << "no temporary file left";
}

}  // namespace
