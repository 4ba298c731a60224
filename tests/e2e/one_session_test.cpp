// One session per book, on every platform: a second session on a book in
// use is refused, the hold ends with its process however it ends, and the
// holder removes the leftovers of killed saves when it saves.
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

const std::string kInUse = "Error: data.txt is in use by another session\n";
// What a session prints up to the option prompt after adding Bob.
const std::string kAfterBob = kLoaded + menu() + kAddPrompts + menu();

void expectRefused(const RunResult& run) {
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kInUse);
}

TEST(OneSession, ASecondSessionIsRefusedWhileTheFirstRuns) {
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const std::unique_ptr<Running> first = sandbox.start(add(kBob));
    ASSERT_TRUE(first->awaitOutput(kAfterBob));

    const RunResult second = sandbox.run(add(kCarl) + "8\n");
    expectRefused(second);
    EXPECT_EQ(second.data, record(kAnn));
    EXPECT_EQ(second.files, std::vector<std::string>{"data.txt"}) << "the hold leaves no file";

#ifndef _WIN32
    // The same book through a link from another directory is the same book.
    Sandbox elsewhere;
    std::filesystem::create_symlink(sandbox.dataPath(), elsewhere.dataPath());
    expectRefused(elsewhere.run("8\n"));
#endif

    first->type("8\n");
    const RunResult done = first->finish();
    EXPECT_TRUE(cleanRun(done));
    EXPECT_EQ(done.out, kAfterBob + kSaved);
    EXPECT_EQ(done.data, records({kAnn, kBob}));

    // Once it has ended, the book is free again.
    const RunResult next = sandbox.run("8\n");
    EXPECT_TRUE(cleanRun(next));
    EXPECT_EQ(next.data, records({kAnn, kBob}));
}

TEST(OneSession, AKilledSessionLeavesNoHoldBehind) {
    // SIGKILL, or TerminateProcess as Task Manager ends a program.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    const std::unique_ptr<Running> first = sandbox.start(add(kBob));
    ASSERT_TRUE(first->awaitOutput(kAfterBob));
    first->kill();
    const RunResult killed = first->finish();
    EXPECT_FALSE(killed.exited() && killed.exitCode() == 0) << killed.howItEnded();
    EXPECT_EQ(killed.data, record(kAnn));

    const RunResult next = sandbox.run(add(kCarl) + "8\n");
    EXPECT_TRUE(cleanRun(next));
    EXPECT_EQ(next.out, session(menu() + kAddPrompts + menu()));
    EXPECT_EQ(next.data, records({kAnn, kCarl}));
}

// The save removes the temporary files of killed saves, and nothing else.
TEST(OneSession, OnlyKilledSavesLeftoversAreRemoved) {
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    // The save's own names: hidden, then exactly six letters or digits.
    const std::vector<std::string> stale = {".data.txt.addressbook-AbC123",
                                            ".data.txt.addressbook-000000",
                                            ".data.txt.addressbook-zzzzzz"};
    // Everything else is the person's, however close: the names of the
    // program's earlier temporary files among them.
    std::vector<std::string> others = {"data.txt.tmp-AbC123",
                                       "data.txt.tmp-000000",
                                       "data.txt.tmp-zzzzzz",
                                       "data.txt.tmp-backup",
                                       "data.txt.tmp-2024v2",
                                       "data.txt.tmp-AbC12",
                                       "data.txt.tmp-AbC1234",
                                       "data.txt.tmp-",
                                       "data.txt.tmp",
                                       "xdata.txt.tmp-AbC123",
                                       "book.txt.tmp-AbC123",
                                       ".data.txt.addressbook-AbC12",
                                       ".data.txt.addressbook-AbC1234",
                                       ".data.txt.addressbook-",
                                       ".data.txt.addressbook",
                                       "data.txt.addressbook-AbC123",
                                       ".xdata.txt.addressbook-AbC123",
                                       ".book.txt.addressbook-AbC123"};
#ifndef _WIN32
    // Names Windows would take for one of the above: it ignores case and
    // drops a trailing dot.
    others.insert(others.end(), {"data.txt.tmp-AbC12_", "data.txt.tmp-AbC12.",
                                 "data.txt.TMP-AbC123", ".data.txt.addressbook-AbC12_",
                                 ".data.txt.addressbook-AbC12.", ".data.txt.ADDRESSBOOK-AbC123"});
#endif
    for (const std::string& name : stale) {
        writeFile(sandbox.work() + "/" + name, "half a book\n");
    }
    for (const std::string& name : others) {
        writeFile(sandbox.work() + "/" + name, name);
    }
    std::vector<std::string> all = others;
    all.insert(all.end(), stale.begin(), stale.end());
    all.push_back("data.txt");
    std::sort(all.begin(), all.end());

    // A session that saves nothing removes nothing either.
    const RunResult viewed = sandbox.run(lines({"1", "8"}));
    EXPECT_EQ(viewed.exitCode(), 0) << viewed.howItEnded();
    EXPECT_EQ(viewed.err, "");
    EXPECT_EQ(viewed.out, session(menu() + block(kAnn) + menu()));
    EXPECT_TRUE(viewed.dataLeftAlone);
    EXPECT_EQ(viewed.files, all);

    const RunResult run = sandbox.run(add(kBob) + "8\n");
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu()));
    EXPECT_EQ(run.data, records({kAnn, kBob}));
    std::vector<std::string> left = others;
    left.push_back("data.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(run.files, left);
    for (const std::string& name : others) {
        EXPECT_EQ(readFile(sandbox.work() + "/" + name), name);
    }
}

}  // namespace
}  // namespace e2e
