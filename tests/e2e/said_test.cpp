// Nothing the person does is dropped without a word: an add of a name the
// book holds is refused and said, a delete that found nothing is said, and
// a book that cannot be saved is said before anything is typed. Standard
// output stays the dialogue's; every such line goes to standard error.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

std::string alreadyIn(const Entry& e) {
    return "Error: " + e.first + " " + e.last +
           " is already in the book; delete that entry first (7) to replace it\n";
}

TEST(DuplicateAdd, IsRefusedAfterAllItsAnswersAndTheStoredEntryStays) {
    // Piped, the eleven answers are read, so that the lines after them
    // still meet the questions they were written for.
    Entry newer = kAnn;
    newer.phone = "555-9999";
    newer.city = "Elsewhere";
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const RunResult run = sandbox.run(add(newer) + add(kBob) + lines({"1", "8"}));
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + kAddPrompts + menu() +
                               blocks({kAnn, kBob}) + menu()));
    EXPECT_EQ(run.err, alreadyIn(kAnn));
    EXPECT_EQ(run.data, records({kAnn, kBob}));
}

TEST(DuplicateAdd, OfANameAddedThisSessionIsRefusedToo) {
    const RunResult run = runOnce(std::nullopt, add(kBob) + add(kBob) + "8\n");
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + kAddPrompts + menu()));
    EXPECT_EQ(run.err, alreadyIn(kBob));
    EXPECT_EQ(run.data, record(kBob));
}

TEST(MissingDelete, IsSaidAndNothingIsDeleted) {
    const struct {
        const char* name;
        std::optional<std::string> data;
        std::string last;
        std::string first;
    } cases[] = {
        {"empty book", std::nullopt, "Lee", "Ann"},
        {"other first name", record(kAnn), "Lee", "Bob"},
        {"case differs", record(kAnn), "lee", "Ann"},
        {"trailing blank", record(kAnn), "Lee", "Ann "},
        {"names swapped", record(kAnn), "Ann", "Lee"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const RunResult run = runOnce(each.data, lines({"7", each.last, each.first, "8"}));
        EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
        EXPECT_EQ(run.out, session(menu() + kLastNamePrompt + kFirstNamePrompt + menu()));
        EXPECT_EQ(run.err, "Error: No entry for " + each.first + " " + each.last +
                               "; nothing was deleted\n");
        EXPECT_EQ(run.data, each.data) << "untouched: nothing changed";
    }
}

TEST(MissingDelete, AFoundOneIsSilentAndSaved) {
    const RunResult run = runOnce(records({kAnn, kBob}), lines({"7", "Lee", "Ann", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.data, record(kBob));
}

#ifndef _WIN32
TEST(UnsaveableBook, IsWarnedOfRightAfterTheLoad) {
    // A read-only book, and a book in a directory that takes no new file
    // from this user: both would be lost at 8, so both are said at once.
    const std::string warning =
        "Warning: data.txt cannot be saved: Permission denied; changes made now would be lost "
        "until that is mended\n";
    const std::string refused = "Error: Could not save data.txt: Permission denied\n";
    {
        SCOPED_TRACE("read-only book");
        Sandbox sandbox;
        sandbox.writeData(record(kAnn), 0444);
        const RunResult run = sandbox.run(add(kBob) + "8\n");
        EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
        EXPECT_EQ(run.err, warning + refused + refused);
        EXPECT_EQ(run.data, record(kAnn));
    }
    if (::geteuid() != 0) {
        return;  // the directory case needs another user
    }
    SCOPED_TRACE("a directory closed to the user");
    Sandbox sandbox;
    const std::string shelf = sandbox.outside() + "/shelf";
    std::filesystem::create_directory(shelf);
    ASSERT_EQ(::chmod(shelf.c_str(), 0755), 0);
    writeFile(shelf + "/book.txt", record(kAnn));
    ASSERT_EQ(::chmod((shelf + "/book.txt").c_str(), 0666), 0);
    std::filesystem::create_symlink(shelf + "/book.txt", sandbox.dataPath());
    RunOptions options;
    options.user = 65534;
    const RunResult look = sandbox.run(lines({"1", "8"}), options);
    EXPECT_EQ(look.exitCode(), 0) << "only looked: " << look.howItEnded();
    EXPECT_EQ(look.err, warning);
    const RunResult run = sandbox.run(add(kBob) + "8\n", options);
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.err, warning + refused + refused);
    EXPECT_EQ(readFile(shelf + "/book.txt"), record(kAnn));
}
#endif

}  // namespace
}  // namespace e2e
