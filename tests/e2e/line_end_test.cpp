// The data file as the platform's text file: a book is read alike whether
// its lines end in LF or CR LF, with or without a UTF-8 byte-order mark in
// front, and saved with the platform's line ends (CR LF on Windows) and no
// mark; no byte other than the line feed and the CRs before it ends a line.
#include <string>
#include <string_view>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

// The README's Ann, with a Ctrl-Z and a CR inside her fields.
const Entry kAnn = [] {
    Entry ann = kAnnOfTheReadme;
    ann.street = "Elm\x1aRoad";
    ann.city = "Oak\rdale";
    ann.phone = "555\x1a";
    return ann;
}();
const Entry kCarl = person("Carl", "Abe", 3, "foe");
// A one-word name line: the CR LF ends the line, not the first name.
const Entry kCy = person("Cy", "");

const std::string kByteOrderMark = "\xEF\xBB\xBF";

using testing_support::withCrLf;

TEST(LineEnds, ABookWithLineFeedsOnlyLoadsAndIsSavedInThePlatformsForm) {
    // A book copied from Linux onto Windows; on Linux, its own form. An
    // entry added and deleted again makes the session save.
    Sandbox sandbox;
    sandbox.writeRawData(records({kBob, kAnn}));
    const RunResult run = sandbox.run(lines({"1"}) + addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kAnn, kBob}) + kAddedAndDeleted + menu()));
    EXPECT_EQ(run.rawData, platformText(records({kBob, kAnn})));
}

// A book with CR LF line ends loads its text and is saved in the platform's form.
TEST(LineEnds, ACrLfBookIsSavedInThePlatformsForm) {
    // A book from Windows on Linux; on Windows, its own form. No field
    // keeps a CR: the listings show none, and a status is found as typed.
    Sandbox sandbox;
    sandbox.writeRawData(withCrLf(records({kCarl, kCy, kBob})));
    const RunResult run =
        sandbox.run(lines({"1", "5", "friend", "3", "Abe"}) + addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kCy, kCarl, kBob}) + menu() + kStatusPrompt +
                               blocks({kCy, kBob}) + menu() + kLastnamePrompt + block(kCarl) +
                               kAddedAndDeleted + menu()));
    EXPECT_EQ(run.rawData, platformText(records({kCarl, kCy, kBob})));
}

TEST(LineEnds, EveryCarriageReturnBeforeALineFeedBelongsToTheLineEnd) {
    // "friend\r\r\n" is the status friend: found as typed, saved as
    // "friend" and a line end, and read the same after every save. A CR
    // inside a line (kAnn's city) stays.
    const std::string book = records({kBob, kAnn, kCarl});
    std::string statusLine = book;
    statusLine.replace(statusLine.find("friend\n"), 7, "friend\r\r\n");
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"one status line", statusLine},
        {"every line", withCrLf(withCrLf(book))},
        {"a last line without its line feed", book.substr(0, book.size() - 1) + "\r\r\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.writeRawData(c.data);
        // The entry added and deleted makes each session save.
        const std::string typed = lines({"5", "friend", "1"}) + addAndDelete() + "8\n";
        const std::string shown = session(menu() + kStatusPrompt + blocks({kAnn, kBob}) + menu() +
                                          blocks({kCarl, kAnn, kBob}) + kAddedAndDeleted + menu());
        const RunResult first = sandbox.run(typed);
        EXPECT_TRUE(cleanRun(first));
        EXPECT_EQ(first.out, shown);
        EXPECT_EQ(first.rawData, platformText(book));
        const RunResult second = sandbox.run(typed);
        EXPECT_TRUE(cleanRun(second));
        EXPECT_EQ(second.out, shown);
        EXPECT_EQ(second.rawData, platformText(book));
    }
}

TEST(LineEnds, AByteOrderMarkIsNoPartOfTheFirstNameAndIsNotSaved) {
    // Its entry can be found and deleted by its name.
    for (const bool crLf : {false, true}) {
        SCOPED_TRACE(crLf ? "CR LF" : "LF");
        const std::string book = records({kAnn, kBob});
        Sandbox sandbox;
        sandbox.writeRawData(kByteOrderMark + (crLf ? withCrLf(book) : book));
        const RunResult run = sandbox.run(lines({"3", "Lee", "7", "Lee", "Ann", "1", "8"}));
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out,
                  session(menu() + kLastnamePrompt + block(kAnn) + menu() + kLastNamePrompt +
                          kFirstNamePrompt + menu() + block(kBob) + menu()));
        EXPECT_EQ(run.rawData, platformText(record(kBob)));
    }
}

TEST(LineEnds, AByteOrderMarkAloneIsAnEmptyBook) {
    Sandbox sandbox;
    const std::string mark = kByteOrderMark + "\r\n";
    sandbox.writeRawData(mark);
    const RunResult viewed = sandbox.run(lines({"1", "8"}));
    EXPECT_TRUE(untouchedRun(viewed));
    EXPECT_EQ(viewed.out, session(menu() + menu()));
    EXPECT_EQ(viewed.rawData, mark);

    // Changed, it is saved empty, without the mark.
    const RunResult run = sandbox.run(lines({"1"}) + addAndDelete() + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu() + kAddedAndDeleted + menu()));
    EXPECT_EQ(run.rawData, "");
}

TEST(LineEnds, LinesAreCountedAsAnEditorShowsThem) {
    // Through the mark, the CR LF line ends and a lone CR, which ends no
    // line: the fault is on the tenth line.
    Sandbox sandbox;
    const std::string data =
        kByteOrderMark + withCrLf(record(kAnn)) + "Bob Moe\r\n7 4\r1990 AD\r\n";
    sandbox.writeRawData(data);
    const RunResult run = sandbox.run(lines({"8"}));
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: Could not load data.txt: line 10: a date must be three numbers\n");
    EXPECT_EQ(run.rawData, data);
}

TEST(LineEnds, ACtrlZByteInAFieldIsDataAndTheRecordsAfterItLoad) {
    // A text-mode read would stop at the first Ctrl-Z (0x1A) on Windows
    // and lose the rest of the book.
    Sandbox sandbox;
    sandbox.writeData(records({kAnn, kBob}));
    const RunResult run = sandbox.run(lines({"1", "3", "Lee", "8"}));
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kAnn, kBob}) + menu() + kLastnamePrompt +
                               block(kAnn) + menu()));
    EXPECT_EQ(run.rawData, platformText(records({kAnn, kBob})));
}

}  // namespace
}  // namespace e2e
