// Saving data.txt: what the next run reads back, how the file is replaced,
// and what happens when it cannot be written.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

// Standard error holds `count` lines, each reporting a failed save.
testing::AssertionResult saveErrorLines(const std::string& err, std::size_t count) {
    const std::string start = "Error: Could not save data.txt";
    std::size_t lines = 0;
    for (std::size_t at = 0; at < err.size(); ++lines) {
        const std::size_t end = err.find('\n', at);
        if (err.compare(at, start.size(), start) != 0 || end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    if (lines == count && (err.empty() || err.back() == '\n')) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "standard error: \"" << escaped(err) << "\"";
}

const std::string kPermissionDenied = "Error: Could not save data.txt: Permission denied\n";
// Right after the load, before anything is typed that would be lost.
const std::string kCannotBeSaved =
    "Warning: data.txt cannot be saved: Permission denied; changes made now would be lost until "
    "that is mended\n";

TEST(Persistence, ASavedBookReloadsWithTheSameListingsAndFile) {
    // Typed in this order the tree is M / D R / B F: saved in pre-order
    // M D B F R, listed as B D F M R and as M D R B F.
    const Entry m = person("Mia", "M", 1, "a");
    const Entry d = person("Dan", "D", 2, "b");
    const Entry r = person("Rob", "R", 3, "c");
    const Entry b = person("Bea", "B", 4, "d");
    const Entry f = person("Fay", "F", 5, "e");
    const std::string listings =
        menu() + blocks({b, d, f, m, r}) + menu() + blocks({m, d, r, b, f}) + menu();
    std::string typed;
    std::string adding;
    for (const Entry& entry : {m, d, r, b, f}) {
        typed += add(entry);
        adding += menu() + kAddPrompts;
    }

    Sandbox sandbox;
    const RunResult first = sandbox.run(typed + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(first));
    EXPECT_EQ(first.out, session(adding + listings));
    EXPECT_EQ(first.data, records({m, d, b, f, r}));

    // Changed and saved again, the reloaded book gives back the same file.
    const RunResult second = sandbox.run(addAndDelete() + lines({"1", "2", "8"}));
    EXPECT_TRUE(cleanRun(second));
    EXPECT_FALSE(second.dataLeftAlone) << "the second session did not save";
    EXPECT_EQ(second.out, session(kAddedAndDeleted + listings));
    EXPECT_EQ(second.data, first.data);
}

TEST(Persistence, AnExistingDataFileKeepsItsPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows files have no permission bits (see "
                    "ReadOnlyBook.IsKeptAndTheSaveRefused)";
#endif
    for (const mode_t mode : {0600, 0640, 0604, 0660}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << mode);
        Sandbox sandbox;
        sandbox.writeData(record(kAnnOfTheReadme), mode);
        const RunResult run = sandbox.run(add(kBob) + "8\n");
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.data, records({kAnnOfTheReadme, kBob}));
        EXPECT_EQ(run.dataMode, mode);
    }
}

TEST(Persistence, ANewDataFileGetsThePermissionsOfTheUmask) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no umask";
#endif
    for (const mode_t mask : {022, 027, 077}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        RunOptions options;
        options.umask = mask;
        const RunResult run = runOnce(std::nullopt, add(kBob) + "8\n", options);
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.data, record(kBob));
        EXPECT_EQ(run.dataMode, 0666 & ~mask);
    }
}

TEST(Persistence, TheSaveReplacesTheFileInsteadOfRewritingIt) {
    // A second name for the old file, outside the program's directory,
    // still shows the old content after the save.
    Sandbox sandbox;
    sandbox.writeData(record(kAnnOfTheReadme));
    const std::string otherName = sandbox.outside() + "/old-data";
    std::filesystem::create_hard_link(sandbox.dataPath(), otherName);

    const RunResult run = sandbox.run(add(kBob) + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.data, records({kAnnOfTheReadme, kBob}));
    EXPECT_EQ(readFile(otherName), platformText(record(kAnnOfTheReadme)));
}

TEST(SaveFailure, AFileSizeLimitLeavesTheOldFileAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit (RLIMIT_FSIZE)";
#endif
    // The new file would be larger than the limit; standard output stays
    // well below it, since the long street is never echoed.
    constexpr std::size_t kLimit = 4096;
    Entry longStreet = kBob;
    longStreet.street = std::string(3 * kLimit, 's');
    RunOptions options;
    options.fileSizeLimit = kLimit;

    for (const bool hadFile : {true, false}) {
        for (const std::string& end : {std::string("8\n"), std::string()}) {
            SCOPED_TRACE(testing::Message() << (hadFile ? "old data.txt" : "no data.txt")
                                            << (end.empty() ? ", end of input" : ", option 8"));
            Sandbox sandbox;
            if (hadFile) {
                sandbox.writeData(record(kAnnOfTheReadme), 0600);
            }
            const RunResult run = sandbox.run(add(longStreet) + end, options);
            EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
            // After 8 the menu comes back; the end of the input tries once
            // more.
            const std::string again = end.empty() ? "" : menu();
            EXPECT_EQ(run.out, kLoaded + menu() + kAddPrompts + menu() + again);
            EXPECT_TRUE(saveErrorLines(run.err, end.empty() ? 1 : 2));
            if (hadFile) {
                EXPECT_EQ(run.data, record(kAnnOfTheReadme));
                EXPECT_EQ(run.dataMode, 0600);
                EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
            } else {
                EXPECT_FALSE(run.dataMode.has_value());
                EXPECT_EQ(run.files, std::vector<std::string>{});
            }
        }
    }
}

TEST(SaveFailure, ALimitAboveTheNewFileSizeSavesNormally) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit (RLIMIT_FSIZE)";
#endif
    // The same run as above with room to spare: the limit alone is no error.
    Entry longStreet = kBob;
    longStreet.street = std::string(3 * 4096, 's');
    RunOptions options;
    options.fileSizeLimit = 1 << 20;
    Sandbox sandbox;
    sandbox.writeData(record(kAnnOfTheReadme), 0600);
    const RunResult run = sandbox.run(add(longStreet) + "8\n", options);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu()));
    EXPECT_EQ(run.data, records({kAnnOfTheReadme, longStreet}));
    EXPECT_EQ(run.dataMode, 0600);
}

// A book made read-only is kept as it is, also for the superuser and
// through a link; the person is warned at the start, told again when a
// changed book cannot be saved, and the session goes on. Only looked at,
// the book needs no save and the session ends well.
TEST(ReadOnlyBook, IsKeptAndTheSaveRefused) {
    struct Case {
        const char* name;
        bool throughLink;
        bool asOtherUser;
    };
    for (const Case& each : {Case{"mode 0444", false, false}, Case{"link to 0444", true, false},
                             Case{"another user's 0644", false, true}}) {
        SCOPED_TRACE(each.name);
#ifdef _WIN32
        if (each.throughLink || each.asOtherUser) {
            continue;  // no symbolic links and no other users here
        }
#else
        if (each.asOtherUser && ::geteuid() != 0) {
            continue;  // switching to another user needs root
        }
#endif
        Sandbox sandbox;
        RunOptions options;
        std::string book = sandbox.dataPath();
        if (each.throughLink) {
            book = sandbox.outside() + "/book";
            writeFile(book, platformText(record(kAnnOfTheReadme)));
            std::filesystem::permissions(book, std::filesystem::perms(0444));
            std::filesystem::create_symlink(book, sandbox.dataPath());
        } else {
            sandbox.writeData(record(kAnnOfTheReadme), each.asOtherUser ? 0644 : 0444);
        }
        if (each.asOtherUser) {
            options.user = 65534;
        }
        const RunResult viewed = sandbox.run(lines({"1", "8"}), options);
        EXPECT_EQ(viewed.exitCode(), 0) << viewed.howItEnded();
        EXPECT_EQ(viewed.out, session(menu() + block(kAnnOfTheReadme) + menu()));
        EXPECT_EQ(viewed.err, kCannotBeSaved);
        EXPECT_TRUE(viewed.dataLeftAlone);
        EXPECT_EQ(viewed.files, std::vector<std::string>{"data.txt"});

        // Once at 8, and once more at the end of the input.
        const RunResult run = sandbox.run(add(kBob) + "8\n", options);
        EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
        EXPECT_EQ(run.out, kLoaded + menu() + kAddPrompts + menu() + menu());
        EXPECT_EQ(run.err, kCannotBeSaved + kPermissionDenied + kPermissionDenied);
        EXPECT_TRUE(run.dataLeftAlone);
        EXPECT_EQ(readFile(book), platformText(record(kAnnOfTheReadme)));
        EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"}) << "temporary file left";
        std::filesystem::permissions(book, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// A failed save at 8 keeps the session: the person mends the cause and
// chooses 8 again.
TEST(SaveFailure, AtEightTheMenuComesBackAndASecondEightSaves) {
    Sandbox sandbox;
    sandbox.writeData(record(kAnnOfTheReadme), 0444);
    const std::unique_ptr<Running> program = sandbox.start(add(kBob) + "8\n");
    const std::string refused = kLoaded + menu() + kAddPrompts + menu() + menu();
    ASSERT_TRUE(program->awaitOutput(refused));
    std::filesystem::permissions(sandbox.dataPath(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    program->type("1\n8\n");
    const RunResult run = program->finish();
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.out, refused + blocks({kAnnOfTheReadme, kBob}) + menu() + kSaved);
    EXPECT_EQ(run.err, kCannotBeSaved + kPermissionDenied);
    EXPECT_EQ(run.data, records({kAnnOfTheReadme, kBob}));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
}

}  // namespace
}  // namespace e2e
