// The command line: --help and --version alone are answered, every other
// argument is refused, and neither way is a session begun: nothing is read,
// data.txt is neither made nor changed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

// A book that a session would write back otherwise (the date's zero and
// plus sign go), so that any session shows in it.
const std::string kBook = "Ann Lee\n+07 04 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n";

// What a session would do with this input: save the book, or add to it.
const std::string kTyped = add(person("Bob", "Moe")) + "8\n";

// Runs with `arguments`, with no data.txt and with kBook, and checks that
// neither run began a session.
std::vector<RunResult> runBothWays(const std::vector<std::string>& arguments) {
    std::vector<RunResult> runs;
    RunOptions options;
    options.arguments = arguments;
    for (const bool withBook : {false, true}) {
        SCOPED_TRACE(withBook ? "with a book" : "without a book");
        const RunResult run =
            runOnce(withBook ? std::optional<std::string>(kBook) : std::nullopt, kTyped, options);
        EXPECT_EQ(run.files,
                  withBook ? std::vector<std::string>{"data.txt"} : std::vector<std::string>{});
        if (withBook) {
            EXPECT_EQ(run.data, kBook);
        }
        runs.push_back(run);
    }
    return runs;
}

// --help tells what the program does, where its book is and where to read more.
TEST(CommandLine, HelpIsAShortUsage) {
    for (const RunResult& run : runBothWays({"--help"})) {
        EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with("Usage: addressbook\n")) << escaped(run.out);
        for (const char* piece : {"address book", "data.txt in the working directory", "--version",
                                  "man addressbook"}) {
            EXPECT_NE(run.out.find(piece), std::string::npos)
                << piece << " in " << escaped(run.out);
        }
        EXPECT_EQ(run.out.find(kLoaded), std::string::npos);
    }
}

TEST(CommandLine, VersionIsTheProjects) {
    for (const RunResult& run : runBothWays({"--version"})) {
        EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "addressbook " ADDRESSBOOK_VERSION "\n");
    }
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string unexpected;
    };
    const std::vector<Case> cases = {
        {{"/tmp/book.txt"}, "/tmp/book.txt"},  // a book elsewhere is not taken
        {{"--bogus"}, "--bogus"},
        {{"-"}, "-"},
        {{"--"}, "--"},
        {{"--help", "extra"}, "extra"},      // --help only alone
        {{"--bogus", "--help"}, "--bogus"},  // the first one that does not belong
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.unexpected);
        for (const RunResult& run : runBothWays(each.arguments)) {
            EXPECT_EQ(run.exitCode(), 2) << run.howItEnded();
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "addressbook: unexpected argument '" + each.unexpected +
                                   "'\nTry 'addressbook --help'.\n");
        }
    }
}

}  // namespace
}  // namespace e2e
