// The data file as the platform's text file: its line ends are the
// platform's (CR LF on Windows) whatever ends the lines of the book that was
// loaded, and no byte other than the line feed ends anything.
#include <string>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

const Entry kAnn{"Ann", "Lee", "Elm\x1aRoad", "Oak\rdale", "CA",    "987",
                 7,     4,     1990,          "555\x1a",   "friend"};
const Entry kBob = person("Bob", "Moe");

TEST(LineEnds, ABookWithLineFeedsOnlyLoadsAndIsSavedInThePlatformsForm) {
    // A book copied from Linux onto Windows; on Linux, its own form.
    Sandbox sandbox;
    sandbox.writeRawData(records({kBob, kAnn}));
    const RunResult run = sandbox.run(lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kAnn, kBob}) + menu()));
    EXPECT_EQ(run.rawData, platformText(records({kBob, kAnn})));
}

TEST(LineEnds, ACtrlZByteInAFieldIsDataAndTheRecordsAfterItLoad) {
    // A text-mode read would stop at the first Ctrl-Z (0x1A) on Windows
    // and lose the rest of the book.
    Sandbox sandbox;
    sandbox.writeData(records({kAnn, kBob}));
    const RunResult run = sandbox.run(lines({"1", "3", "Lee", "8"}));
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kAnn, kBob}) + menu() + kLastnamePrompt +
                               block(kAnn) + menu()));
    EXPECT_EQ(run.rawData, platformText(records({kAnn, kBob})));
}

}  // namespace
}  // namespace e2e
