// Power cuts at every instant of a session that adds an entry, deletes one
// and saves. The session runs once on the forgetful file system
// (forgetful_fs.h), which journals what it does; then, for the instant
// before its first change and after each operation of it, every state the
// durability model (durability.h) allows there is laid out in a directory
// of its own and a fresh session is started on it, which adds an entry and
// deletes it again, so that it saves the book (clearing what the cut left)
// as it found it. That session must end well (exit 0, nothing on standard
// error, no temporary file left) with data.txt byte for byte the old book or
// the new one, and only the new one once the first session had written
// "Address book saved.".
//
// The fresh sessions run on an ordinary directory: they only read what the
// cut left. Equal states are run once.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "balanced_book.h"
#include "dialogue.h"
#include "durability.h"
#include "forgetful_fs.h"
#include "harness.h"
#include "journal.h"

namespace powerloss {

namespace {

using namespace dialogue;

// Where the mount shows the book and the program's standard output (the
// harness puts them in work/ and beside it).
constexpr std::string_view kBookDirectory = "/work";
constexpr std::string_view kStandardOutput = "/stdout";
// Failures shown in full; the rest are counted.
constexpr std::size_t kShownFailures = 12;

const Entry kAdded = person("Zed", "Zz");

// The session cut short: entry 0 (a leaf of the tree) is deleted, and the
// added entry, after every other key, becomes a leaf at the end of the
// pre-order.
const std::string kSession = add(kAdded) + lines({"7", "L000000", "F000000", "8"});
const std::string kSessionOutput =
    kLoaded + menu() + kAddPrompts + menu() + kLastNamePrompt + kFirstNamePrompt + menu() + kSaved;

std::string newBookOf(std::string book) {
    const std::string deleted = testing_support::recordOf(0);
    book.erase(book.find(deleted), deleted.size());
    return book + record(kAdded);
}

// What the session after the cut made of one state: empty when it went
// well; and data.txt as it left it.
struct Verdict {
    std::string problem;
    std::string data;
};

Verdict freshSession(const Contents& files) {
    e2e::Sandbox sandbox;
    for (const auto& [name, file] : files) {
        const std::string path = sandbox.work() + "/" + name;
        e2e::writeFile(path, file.bytes);
        ::chmod(path.c_str(), static_cast<mode_t>(file.mode));
    }
    const e2e::RunResult run = sandbox.run(addAndDelete() + lines({"8"}));
    Verdict verdict;
    verdict.data = run.rawData.value_or("");
    if (const testing::AssertionResult clean = e2e::cleanRun(run); !clean) {
        verdict.problem = clean.message();
    } else if (run.out != session(kAddedAndDeleted + menu())) {
        verdict.problem = "standard output \"" + e2e::escaped(run.out) + "\"";
    }
    return verdict;
}

class PowerLoss : public testing::Test {
protected:
    void SetUp() override {
        if (const auto why = ForgetfulMount::unavailable()) {
            GTEST_SKIP() << *why;
        }
    }

    // Runs the session on a book of `entries` records and cuts power at
    // every instant of it.
    void cutEverywhere(int entries, const std::string& label);

private:
    Journal recordSession(const std::string& oldBook, std::uint64_t& inode);
};

Journal PowerLoss::recordSession(const std::string& oldBook, std::uint64_t& inode) {
    // The harness runs the program in sandbox.work() with its output
    // beside it; the mount covers both, its files kept in store.
    e2e::Sandbox store;
    e2e::Sandbox sandbox;
    const std::string& backing = store.work();
    const std::string book = backing + std::string(kBookDirectory);
    EXPECT_EQ(::mkdir(book.c_str(), 0755), 0);
    e2e::writeFile(book + "/data.txt", oldBook);
    struct stat info {};
    EXPECT_EQ(::stat((book + "/data.txt").c_str(), &info), 0);
    inode = info.st_ino;

    ForgetfulMount mount(backing, sandbox.outside());
    if (!mount.mounted()) {
        ADD_FAILURE() << mount.error();
        return {};
    }
    const e2e::RunResult run = sandbox.run(kSession);
    Journal journal;
    EXPECT_TRUE(mount.unmount(journal)) << mount.error();
    EXPECT_TRUE(e2e::cleanRun(run));
    EXPECT_EQ(run.out, kSessionOutput);
    EXPECT_TRUE(e2e::sameBytes(run.rawData.value_or(""), newBookOf(oldBook)));
    return journal;
}

void PowerLoss::cutEverywhere(int entries, const std::string& label) {
    const std::string oldBook = testing_support::balancedBook(entries);
    const std::string newBook = newBookOf(oldBook);
    std::uint64_t inode = 0;
    const Journal journal = recordSession(oldBook, inode);
    if (HasFailure()) {
        return;
    }

    Durability model(std::string(kBookDirectory), {{inode, {"data.txt", File{oldBook, 0644}}}});
    std::string output;  // the first session's standard output so far
    std::map<std::pair<std::size_t, std::size_t>, Verdict> verdicts;
    std::size_t states = 0;
    std::size_t bookOperations = 0;
    std::vector<std::string> failures;
    for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
        std::string instant = "before the first operation";
        if (cut > 0) {
            const Operation& operation = journal[cut - 1];
            model.apply(operation);
            if (operation.path == kStandardOutput) {
                File out{output};
                change(out, operation);
                output = out.bytes;
            }
            if (operation.path.starts_with(std::string(kBookDirectory) + "/") ||
                operation.path == kBookDirectory) {
                ++bookOperations;
            }
            instant = "after operation " + std::to_string(cut) + " of " +
                      std::to_string(journal.size()) + " (" + describe(operation) + ")";
        }
        const bool saved = output.find(kSaved) != std::string::npos;
        for (const Survivor& state : model.survivors()) {
            ++states;
            std::string all;
            for (const auto& [name, file] : state.files) {
                all += name + '\0' + std::to_string(file.mode) + '\0' + file.bytes + '\0';
            }
            const std::pair key{std::hash<std::string>{}(all), all.size()};
            auto found = verdicts.find(key);
            if (found == verdicts.end()) {
                found = verdicts.emplace(key, freshSession(state.files)).first;
            }
            const Verdict& verdict = found->second;
            std::string wrong;
            if (!verdict.problem.empty()) {
                wrong = "the next session went wrong: " + verdict.problem;
            } else if (verdict.data != oldBook && verdict.data != newBook) {
                wrong = "data.txt came back as neither the old book nor the new one (" +
                        std::to_string(verdict.data.size()) + " bytes)";
            } else if (saved && verdict.data != newBook) {
                wrong =
                    "data.txt came back as the old book after \"Address book saved.\" was "
                    "written";
            }
            if (!wrong.empty()) {
                failures.push_back("cut " + instant);
                failures.back().append("; ").append(state.how).append(": ").append(wrong);
            }
        }
    }
    for (const std::string& unfollowed : model.unfollowed()) {
        ADD_FAILURE() << "the durability model cannot follow: " << unfollowed;
    }
    EXPECT_NE(output.find(kSaved), std::string::npos)
        << "the journal holds no write of \"Address book saved.\"";

    const std::string summary =
        label + ": " + std::to_string(journal.size() + 1) + " cut points (" +
        std::to_string(bookOperations) + " operations on the book's directory), " +
        std::to_string(states) + " states, " + std::to_string(verdicts.size()) +
        " distinct, each given a fresh session; " + std::to_string(failures.size()) + " failures";
    std::cout << summary << std::endl;
    RecordProperty("summary", summary);
    for (std::size_t i = 0; i < failures.size() && i < kShownFailures; ++i) {
        ADD_FAILURE() << failures[i];
    }
    EXPECT_TRUE(failures.empty()) << summary;
}

TEST_F(PowerLoss, SmallBook) { cutEverywhere(5, "5 entries"); }

// Several megabytes: the save writes its temporary file in many pieces.
TEST_F(PowerLoss, BookOfSeveralMegabytes) { cutEverywhere(40000, "40000 entries"); }

}  // namespace

}  // namespace powerloss
