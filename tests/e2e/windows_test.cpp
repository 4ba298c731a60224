// What Windows does in place of the POSIX cases: a book that cannot be
// replaced because another process holds it open, and
// Ctrl-Z, the console's end of input. One session per book is in
// one_session_test.cpp, shared with POSIX.
#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

// Standard error is two lines of a save whose replacing step failed: at 8,
// and again at the end of the input.
testing::AssertionResult replaceFailedLines(const std::string& err) {
    const std::string start = "Error: Could not save data.txt: rename: ";
    const std::size_t second = err.find('\n') + 1;
    if (err.starts_with(start) && err.substr(second).starts_with(start) &&
        err.substr(0, second) == err.substr(second)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "standard error: \"" << escaped(err) << "\"";
}

// The old book, whole, and nothing else in the directory.
void expectOldBookKept(const RunResult& run) {
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_TRUE(replaceFailedLines(run.err));
    EXPECT_EQ(run.rawData, platformText(record(kAnnOfTheReadme)));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"}) << "temporary file left behind";
}

TEST(WindowsSave, ABookHeldOpenByAnotherProgramIsNotReplaced) {
    // Another program reads the book and lets others read it, but not
    // delete or rename it: MoveFileExW cannot replace it.
    Sandbox sandbox;
    sandbox.writeData(record(kAnnOfTheReadme));
    const HANDLE held =
        ::CreateFileW(std::filesystem::path(sandbox.dataPath()).c_str(), GENERIC_READ,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RunResult run = sandbox.run(add(kBob) + "1\n8\n");
    ::CloseHandle(held);
    EXPECT_EQ(run.out, kLoaded + menu() + kAddPrompts + menu() + blocks({kAnnOfTheReadme, kBob}) +
                           menu() + menu());
    expectOldBookKept(run);
}

TEST(WindowsConsole, CtrlZAtTheStartOfALineEndsTheInput) {
    // The console's Ctrl-D: the rest of the input is never read, and the
    // book is saved as at any other end of input.
    const std::vector<std::string> afterwards = {"", "1\n8\n", add(kBob)};
    for (const std::string& rest : afterwards) {
        const RunResult run = runOnce(std::nullopt, add(kAnnOfTheReadme) + "\x1a\n" + rest);
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu()));
        EXPECT_EQ(run.data, record(kAnnOfTheReadme));
    }
}

}  // namespace
}  // namespace e2e

#endif  // _WIN32
