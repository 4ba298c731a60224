// AddressBook's data file and session: load and save keep the tree's shape,
// the end of the input ends the session with a save, and a save that fails
// leaves the old file and says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/AddressBook.h"
#include "dialogue.h"
#include "fixtures.h"
#include "line_ends.h"
#include "test_support.h"
#include "tree/TreeNode.h"

using namespace addressbook;

namespace {

using testing_support::CapturedErrors;
using testing_support::makeEntry;
using testing_support::platformText;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using dialogue::kLoaded;
using dialogue::kSaved;
// The menu with its prompt, as each pass of the menu loop prints it.
const std::string kMenu = dialogue::menu();
const std::string kAnn = fixtures::record(fixtures::kAnnOfTheReadme);
// What a user types after choosing 6 at the menu. The tests append the next menu choice directly
// to it, so it has to end with a line end.
const std::string kAnnAnswers = dialogue::answers(fixtures::kAnnOfTheReadme);

std::string record(const std::string& first, const std::string& last) {
    return fixtures::record(fixtures::plainPerson(first, last));
}

// The console streams of a TestBook, built before the book that uses them.
struct BookStreams {
    explicit BookStreams(const std::string& input) : in(input) {}
    std::istringstream in;
    std::ostringstream out;
};

// A book over string streams, with its root in view.
class TestBook : private BookStreams, public AddressBook {
public:
    // Bases are destroyed in reverse order, so the streams also outlive the book that holds
    // references to them.
    TestBook(const std::string& input, const std::string& path)
        : BookStreams(input), AddressBook(in, out, path) {}

    const TreeNode* top() const { return root; }
    std::string console() const { return out.str(); }
    // The book's records in pre-order, as a save writes them, but taken from memory without
    // touching the file.
    std::string records() const {
        std::ostringstream text;
        writeSubtree(root, text);
        return text.str();
    }
    std::string breadthFirst() const {
        std::ostringstream text;
        printBreadthFirst(text);
        return text.str();
    }
    // Despite the name this is ascending key order: printDepthFirst walks in order, so two trees
    // with the same entries give the same text whatever their shapes. Only breadthFirst() and
    // records() tell shapes apart.
    std::string depthFirst() const {
        std::ostringstream text;
        printDepthFirst(text);
        return text.str();
    }
};

TEST(AddressBookFile, RecordsAreWrittenInPreOrder) {
    TempDir dir;
    TestBook book("", dir.file("data.txt"));
    // M becomes the root with D and R below it, then B and F go under D. Level order would repeat
    // the insertion order and key order would give B D F M R, so only a pre-order save matches M D
    // B F R.
    for (const char* key : {"M", "D", "R", "B", "F"}) {
        book.insert(makeEntry(key));
    }
    std::string expected;
    for (const char* key : {"M", "D", "B", "F", "R"}) {
        std::ostringstream out;
        makeEntry(key).print(out);
        expected += out.str();
    }
    EXPECT_EQ(book.records(), expected);
    ASSERT_TRUE(book.save());
    EXPECT_EQ(readFile(dir.file("data.txt")), platformText(expected));
}

TEST(AddressBookFile, SaveAndLoadKeepTheTreeShape) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    // The fixed seed makes each run with the same library build the same tree.
    std::mt19937 random(23);
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i) {
        keys.push_back(std::string(1, 'K').append(std::to_string(i)));
    }
    std::shuffle(keys.begin(), keys.end(), random);

    TestBook saved("", path);
    for (const std::string& key : keys) {
        saved.insert(makeEntry(key, "First" + key));
    }
    ASSERT_TRUE(saved.save());
    EXPECT_EQ(readFile(path), platformText(saved.records()));

    TestBook loaded("", path);
    // The result needs no check of its own: a load that failed would leave an empty book, and the
    // comparisons with 300 entries would not hold.
    loaded.load();
    EXPECT_EQ(loaded.breadthFirst(), saved.breadthFirst());
    EXPECT_EQ(loaded.depthFirst(), saved.depthFirst());
    EXPECT_EQ(loaded.records(), saved.records());
    EXPECT_EQ(loaded.height(loaded.top()), saved.height(saved.top()));
}

TEST(AddressBookFile, WhatLoadsAsAnEmptyBook) {
    TempDir dir;
    writeFile(dir.file("empty.txt"), "");
    // A lone empty line counts as no records. It is refused only when more records follow it, as
    // the next test shows.
    writeFile(dir.file("line-end.txt"), "\n");
    for (const char* name : {"missing.txt", "empty.txt", "line-end.txt"}) {
        TestBook book("", dir.file(name));
        EXPECT_TRUE(book.load()) << name;
        EXPECT_EQ(book.top(), nullptr) << name;
    }
}

TEST(AddressBookFile, WhatCannotBeLoadedEndsTheSessionBeforeTheDialogue) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("a-directory"));
    const std::string moreAfterAnEmptyLine = kAnn + "\n" + record("Bo", "Fox");
    const std::string twoOfOneName =
        kAnn + record("Bo", "Fox") + "Ann Lee\n1 1 2000\nOther St\nOtherton\nNY\n111\n000\nfoe\n";
    writeFile(dir.file("more-after-an-empty-line.txt"), moreAfterAnEmptyLine);
    writeFile(dir.file("two-of-one-name.txt"), twoOfOneName);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a-directory", "Is a directory"},
        {"more-after-an-empty-line.txt", "empty line 9 before more records"},
        {"two-of-one-name.txt", "line 17: a second entry for Ann Lee (the first is at line 1)"},
    };
    for (const auto& [name, reason] : cases) {
        CapturedErrors errors;
        // The input asks for save and exit, so a session that went on past the failed load would
        // print the menu and write the file. The empty console and the unchanged files rule out
        // both.
        TestBook book("8\n", dir.file(name));
        EXPECT_EQ(book.run(), EXIT_FAILURE) << name;
        EXPECT_EQ(book.console(), "") << name;
        EXPECT_EQ(errors.text(), "Error: Could not load " + dir.file(name) + ": " + reason + "\n");
        EXPECT_EQ(book.top(), nullptr) << name;
    }
    EXPECT_EQ(readFile(dir.file("more-after-an-empty-line.txt")), moreAfterAnEmptyLine);
    EXPECT_EQ(readFile(dir.file("two-of-one-name.txt")), twoOfOneName);
}

TEST(AddressBookFile, ASecondBookOnTheSameFileIsRefusedUntilTheFirstHasSaved) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    writeFile(path, kAnn);
    TestBook first("", path);
    ASSERT_TRUE(first.load());
    {
        // The block ends the capture and the refused book before the first one saves.
        CapturedErrors errors;
        TestBook second("", path);
        EXPECT_FALSE(second.load());
        EXPECT_EQ(errors.text(), "Error: " + path + " is in use by another session\n");
    }
    // The first book stays in scope to the end of the test, so it is the save, not the destructor,
    // that lets the third one load.
    ASSERT_TRUE(first.save());
    TestBook third("", path);
    EXPECT_TRUE(third.load());
    EXPECT_EQ(third.records(), kAnn);
}

TEST(AddressBookFile, AnEmptyBookIsSavedAsAnEmptyFile) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    writeFile(path, kAnn);
    // Nothing is loaded, so the tree is empty while the file still holds Ann. The save must
    // replace that record with an empty file, neither skipping the write nor removing the file.
    TestBook book("", path);
    ASSERT_TRUE(book.save());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(readFile(path), "");
}

TEST(AddressBookSession, EndOfInputAtTheMenuSavesTheBook) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    writeFile(path, record("Bo", "Fox"));
    // An entry added and deleted again: a changed book, which is saved.
    TestBook book("6\n" + kAnnAnswers + "7\nLee\nAnn\n", path);
    EXPECT_EQ(book.run(), EXIT_SUCCESS);
    // The menu appears three times: before the add, before the delete, and once more where the
    // input ends. That last one is followed directly by the save message.
    EXPECT_EQ(book.console(), kLoaded + kMenu + dialogue::kAddPrompts + kMenu +
                                  dialogue::kLastNamePrompt + dialogue::kFirstNamePrompt + kMenu +
                                  kSaved);
    EXPECT_EQ(readFile(path), platformText(record("Bo", "Fox")));
    // A save must leave no other file beside the book.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});
}

TEST(AddressBookSession, EndOfInputInsideAnEntryKeepsTheEarlierOnes) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    // The input stops in the third answer, with no line end after it. That answer is still taken,
    // so the fourth prompt, index 3 in the list, is the last one shown before the save. Bo Fox is
    // dropped as incomplete.
    TestBook book("6\n" + kAnnAnswers + "6\nBo\nFox\nOak Lane", path);
    EXPECT_EQ(book.run(), EXIT_SUCCESS);
    const std::string console = book.console();
    // A console that is too short stops the test here, before the unsigned subtraction below could
    // wrap and make substr throw.
    ASSERT_GE(console.size(), kLoaded.size() + kSaved.size() + 12);
    EXPECT_EQ(console.substr(0, kLoaded.size()), kLoaded);
    const std::string end = dialogue::kAddPromptList[3] + kSaved;
    EXPECT_EQ(console.substr(console.size() - end.size()), end);
    EXPECT_EQ(readFile(path), platformText(kAnn));
}

TEST(AddressBookSession, SaveAndExitStopsReading) {
    TempDir dir;
    const std::string path = dir.file("data.txt");
    // The lines after 8 would add Bo Fox if the session went on reading, so the file holding Ann
    // alone shows that it stopped.
    TestBook book("6\n" + kAnnAnswers + "8\n6\nBo\nFox\n", path);
    EXPECT_EQ(book.run(), EXIT_SUCCESS);
    EXPECT_EQ(readFile(path), platformText(kAnn));
    const std::string console = book.console();
    EXPECT_EQ(console.substr(console.size() - kMenu.size() - kSaved.size()), kMenu + kSaved);
}

TEST(AddressBookSession, ADirectoryIsNeitherLoadedNorSavedOverAndIsReported) {
    // The session stops at the load; a save tried on its own fails too.
    TempDir dir;
    const std::string path = dir.file("data.txt");
    std::filesystem::create_directory(path);
    // Something inside the directory shows whether its contents survive the attempts.
    writeFile(path + "/inside", "inside\n");
    CapturedErrors errors;
    TestBook book("6\n" + kAnnAnswers + "8\n", path);
    EXPECT_EQ(book.run(), EXIT_FAILURE);
    EXPECT_EQ(book.console().find("saved"), std::string::npos);
    EXPECT_FALSE(errors.text().empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(readFile(path + "/inside"), "inside\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.txt"});

    // run() ended at the load and so never reached a save. This book skips the load to test that
    // save() itself refuses a directory.
    TestBook direct("", path);
    EXPECT_FALSE(direct.save());
}

}  // namespace
