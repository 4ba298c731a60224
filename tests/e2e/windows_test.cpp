// What Windows does in place of the POSIX cases: a book that cannot be
// replaced because another process holds it open or it is read-only, one
// session per book with a hold that ends with its process, leftovers of
// killed saves, and Ctrl-Z, the console's end of input.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

const Entry kAnn{"Ann", "Lee", "Elm Road", "Oakdale",  "CA",    "987",
                 7,     4,     1990,       "555-0101", "friend"};
const Entry kBob = person("Bob", "Moe");
const Entry kCarl = person("Carl", "Abe");

const std::string kInUse = "Error: data.txt is in use by another session\n";
// What a session prints up to the option prompt after adding Bob.
const std::string kAfterBob = kLoaded + menu() + kAddPrompts + menu();

// Standard error is the one line of a save whose replacing step failed.
testing::AssertionResult replaceFailedLine(const std::string& err) {
    const std::string start = "Error: Could not save data.txt: rename: ";
    if (err.starts_with(start) && err.size() > start.size() + 1 &&
        err.find('\n') == err.size() - 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "standard error: \"" << escaped(err) << "\"";
}

// The old book, whole, and nothing else in the directory.
void expectOldBookKept(const RunResult& run) {
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_TRUE(replaceFailedLine(run.err));
    EXPECT_EQ(run.rawData, platformText(record(kAnn)));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"}) << "temporary file left behind";
}

TEST(WindowsSave, ABookHeldOpenByAnotherProgramIsNotReplaced) {
    // Another program reads the book and lets others read it, but not
    // delete or rename it: MoveFileExW cannot replace it.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const HANDLE held =
        ::CreateFileW(std::filesystem::path(sandbox.dataPath()).c_str(), GENERIC_READ,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RunResult run = sandbox.run(add(kBob) + "1\n8\n");
    ::CloseHandle(held);
    EXPECT_EQ(run.out, kLoaded + menu() + kAddPrompts + menu() + blocks({kAnn, kBob}) + menu());
    expectOldBookKept(run);
}

TEST(WindowsSave, AReadOnlyBookIsNotReplaced) {
    // Windows refuses to replace a read-only file (wine alone would
    // replace it); the book stays as it was, and so does its attribute.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn), 0444);
    const RunResult run = sandbox.run(add(kBob) + "8\n");
    EXPECT_EQ(run.out, kLoaded + menu() + kAddPrompts + menu());
    expectOldBookKept(run);
    EXPECT_EQ(run.dataMode, 0444U);
    std::filesystem::permissions(sandbox.dataPath(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(WindowsSession, ASecondSessionIsRefusedWhileTheFirstRuns) {
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const std::unique_ptr<Running> first = sandbox.start(add(kBob));
    ASSERT_TRUE(first->awaitOutput(kAfterBob));

    const RunResult second = sandbox.run(add(kCarl) + "8\n");
    EXPECT_EQ(second.exitCode(), 1) << second.howItEnded();
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, kInUse);
    EXPECT_EQ(second.data, record(kAnn));
    EXPECT_EQ(second.files, std::vector<std::string>{"data.txt"}) << "the hold leaves no file";

    first->type("8\n");
    const RunResult done = first->finish();
    EXPECT_TRUE(cleanRun(done));
    EXPECT_EQ(done.out, kAfterBob + kSaved);
    EXPECT_EQ(done.data, records({kAnn, kBob}));

    const RunResult next = sandbox.run("8\n");
    EXPECT_TRUE(cleanRun(next));
    EXPECT_EQ(next.data, records({kAnn, kBob}));
}

TEST(WindowsSession, AKilledSessionLeavesNoHoldBehind) {
    // TerminateProcess, as Task Manager ends a program.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const std::unique_ptr<Running> first = sandbox.start(add(kBob));
    ASSERT_TRUE(first->awaitOutput(kAfterBob));
    first->kill();
    const RunResult killed = first->finish();
    EXPECT_EQ(killed.data, record(kAnn));

    const RunResult next = sandbox.run(add(kCarl) + "8\n");
    EXPECT_TRUE(cleanRun(next));
    EXPECT_EQ(next.out, session(menu() + kAddPrompts + menu()));
    EXPECT_EQ(next.data, records({kAnn, kCarl}));
}

TEST(WindowsSession, TheSaveRemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
    // As on POSIX, less the names that differ only in case: one file on
    // Windows.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const std::vector<std::string> stale = {"data.txt.tmp-AbC123", "data.txt.tmp-000000"};
    const std::vector<std::string> others = {"data.txt.tmp-AbC12",   "data.txt.tmp-AbC1234",
                                             "data.txt.tmp-",        "data.txt.tmp",
                                             "xdata.txt.tmp-AbC123", "book.txt.tmp-AbC123"};
    for (const std::string& name : stale) {
        writeFile(sandbox.work() + "/" + name, "half a book\n");
    }
    for (const std::string& name : others) {
        writeFile(sandbox.work() + "/" + name, name);
    }
    const RunResult run = sandbox.run(add(kBob) + "8\n");
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.data, records({kAnn, kBob}));
    std::vector<std::string> left = others;
    left.push_back("data.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(run.files, left);
}

TEST(WindowsConsole, CtrlZAtTheStartOfALineEndsTheInput) {
    // The console's Ctrl-D: the rest of the input is never read, and the
    // book is saved as at any other end of input.
    const std::vector<std::string> afterwards = {"", "1\n8\n", add(kBob)};
    for (const std::string& rest : afterwards) {
        const RunResult run = runOnce(std::nullopt, add(kAnn) + "\x1a\n" + rest);
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu()));
        EXPECT_EQ(run.data, record(kAnn));
    }
}

}  // namespace
}  // namespace e2e

#endif  // _WIN32
