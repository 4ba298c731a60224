// The book survives its file system and its surroundings: a data.txt that
// cannot be read whole is never replaced, hang-ups and termination requests
// save, links are followed, and failed output and exhausted memory are
// reported instead of taken for success or for the end of the input. One
// session per book is in one_session_test.cpp, which Windows runs too.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

constexpr uid_t kNobody = 65534;

std::string loadError(const std::string& reason) {
    return "Error: Could not load data.txt: " + reason + "\n";
}

// What a session prints up to the option prompt after adding Bob.
const std::string kAfterBob = kLoaded + menu() + kAddPrompts + menu();

std::optional<std::string> linkText(const std::string& path) {
    char text[4096];
    const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<mode_t> modeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & 07777;
}

void makeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// A refused start: nothing on standard output, the one error line, exit 1.
void expectRefused(const RunResult& run, const std::string& err) {
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);
}

// --- A data.txt that cannot be read whole is left alone --------------------

struct Unreadable {
    std::string name;
    std::function<void(Sandbox&)> make;  // makes data.txt
    std::string reason;
    bool asNobody = false;
};

void PrintTo(const Unreadable& value, std::ostream* out) { *out << value.name; }

const std::string kTwoRecords = record(kAnn) + record(kBob);

std::vector<Unreadable> unreadables() {
    return {
        {"a_directory", [](Sandbox& s) { s.makeDataDirectory("inside\n"); }, "Is a directory"},
        {"a_fifo", [](Sandbox& s) { ASSERT_EQ(::mkfifo(s.dataPath().c_str(), 0644), 0); },
         "not a regular file"},
        {"a_link_to_a_device", [](Sandbox& s) { makeLink("/dev/null", s.dataPath()); },
         "not a regular file"},
        {"a_link_to_itself", [](Sandbox& s) { makeLink("data.txt", s.dataPath()); },
         "Too many levels of symbolic links"},
        {"a_chain_of_41_links",
         [](Sandbox& s) {
             makeLink("link1", s.dataPath());
             for (int i = 1; i <= 40; ++i) {
                 makeLink(i < 40 ? "link" + std::to_string(i + 1) : "book.txt",
                          s.work() + "/link" + std::to_string(i));
             }
             writeFile(s.work() + "/book.txt", kTwoRecords);
         },
         "Too many levels of symbolic links"},
        {"an_empty_line_before_a_record",
         [](Sandbox& s) { s.writeData(record(kAnn) + "\n" + record(kBob)); },
         "empty line 9 before more records"},
        {"an_empty_first_line",
         [](Sandbox& s) {
             std::string data = "\n";  // not "\n" + ..., which g++ 12 warns about wrongly
             s.writeData(data.append(record(kAnn)));
         },
         "empty line 1 before more records"},
        {"empty_lines_then_one_word", [](Sandbox& s) { s.writeData(kTwoRecords + "\n\n\nx"); },
         "empty line 17 before more records"},
        {"unreadable_mode_000", [](Sandbox& s) { s.writeData(kTwoRecords, 0000); },
         "Permission denied", true},
        {"saved_by_root_mode_0600", [](Sandbox& s) { s.writeData(kTwoRecords, 0600); },
         "Permission denied", true},
    };
}

class UnreadableBook : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableBook, IsRefusedAndLeftExactlyAsItWas) {
    const Unreadable& book = GetParam();
    if (book.asNobody && ::geteuid() != 0) {
        GTEST_SKIP() << "reading as another user needs root to switch to uid " << kNobody;
    }
    Sandbox sandbox;
    book.make(sandbox);
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.work())) {
        before.push_back(entry.path().filename().string());
    }
    std::sort(before.begin(), before.end());
    // Not opened: a FIFO would block the test.
    const bool regular =
        std::filesystem::is_regular_file(std::filesystem::symlink_status(sandbox.dataPath()));
    const std::optional<std::string> bytes = regular ? readFile(sandbox.dataPath()) : std::nullopt;
    const std::optional<mode_t> mode = modeOf(sandbox.dataPath());

    RunOptions options;
    if (book.asNobody) {
        options.user = kNobody;
    }
    const RunResult run = sandbox.run(add(kCarl) + "8\n", options);
    expectRefused(run, loadError(book.reason));
    EXPECT_EQ(run.files, before);
    EXPECT_EQ(modeOf(sandbox.dataPath()), mode);
    if (run.dataIsDirectory) {
        EXPECT_EQ(readFile(sandbox.dataPath() + "/keep"), "inside\n");
    } else if (run.data) {
        EXPECT_EQ(run.data, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(DataFile, UnreadableBook, testing::ValuesIn(unreadables()),
                         [](const testing::TestParamInfo<Unreadable>& info) {
                             return info.param.name;
                         });

TEST(UnreadableBook, TrailingEmptyLinesStillEndTheBookQuietly) {
    const RunResult run = runOnce(kTwoRecords + "\n\n\n", lines({"1", "8"}));
    EXPECT_TRUE(untouchedRun(run));
    EXPECT_EQ(run.out, session(menu() + blocks({kAnn, kBob}) + menu()));
    EXPECT_EQ(run.data, kTwoRecords + "\n\n\n");
}

// A book of `count` records whose names sort as they are numbered.
std::string numberedBook(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%07d", i);
        text += record(person(name, "Lee"));
    }
    return text;
}

TEST(UnreadableBook, AReadErrorHalfwayIsRefusedNotTakenForTheEnd) {
    if (underLauncher() || underSanitizer()) {
        GTEST_SKIP() << "the LD_PRELOAD shim cannot come before valgrind's or the sanitizers' "
                        "own libraries";
    }
    const std::string book = numberedBook(10000);
    Sandbox sandbox;
    sandbox.writeData(book);
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + ADDRESSBOOK_READ_SHIM,
                           "ADDRESSBOOK_SHIM_READ_LIMIT=" + std::to_string(book.size() / 2)};
    const RunResult run = sandbox.run("8\n", options);
    expectRefused(run, loadError("Input/output error"));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    EXPECT_TRUE(sameBytes(run.data.value_or(""), book));

    // The shim in place but not reached: the book loads and saves whole.
    options.environment.back() = "ADDRESSBOOK_SHIM_READ_LIMIT=" + std::to_string(book.size() * 2);
    const RunResult whole = sandbox.run(addAndDelete() + "8\n", options);
    EXPECT_TRUE(cleanRun(whole));
    EXPECT_EQ(whole.out, session(kAddedAndDeleted + menu()));
    EXPECT_FALSE(whole.dataLeftAlone) << "the book was not saved";
    EXPECT_TRUE(sameBytes(whole.data.value_or(""), book));
}

// --- Out of memory ---------------------------------------------------------

// Well above what the program needs to start (about 6 MiB), well below what
// the large book and the long answer below need.
constexpr std::size_t kMemoryLimit = std::size_t{24} << 20;

TEST(OutOfMemory, WhileLoadingIsRefusedAndLeavesTheBook) {
    if (underLauncher() || underSanitizer()) {
        GTEST_SKIP() << "a limit on address space cannot hold valgrind or the sanitizers, "
                        "which reserve far more";
    }
    const std::string book = numberedBook(200000);
    Sandbox sandbox;
    sandbox.writeData(book);
    RunOptions options;
    options.addressSpaceLimit = kMemoryLimit;
    const RunResult run = sandbox.run("8\n", options);
    expectRefused(run, loadError("Out of memory"));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    EXPECT_TRUE(sameBytes(run.data.value_or(""), book));
}

// An answer too long for memory ends the session, and the book as it was
// before that answer is saved.
TEST(OutOfMemory, AnAnswerTooLongEndsTheSession) {
    if (underLauncher() || underSanitizer()) {
        GTEST_SKIP() << "a limit on address space cannot hold valgrind or the sanitizers, "
                        "which reserve far more";
    }
    RunOptions options;
    options.addressSpaceLimit = kMemoryLimit;
    // Everything after the long answer is never read.
    const std::string typed =
        add(kBob) + "6\n" + std::string(kMemoryLimit, 'x') + "\n" + answers(kCarl) + "8\n";
    const RunResult run = runOnce(record(kAnn), typed, options);
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.err, "Error: Out of memory\n");
    EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu() + kFirstNamePrompt));
    EXPECT_EQ(run.data, records({kAnn, kBob}));
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
}

// --- Hang-up and termination save ------------------------------------------

struct Stop {
    std::string name;
    int signal;
};

void PrintTo(const Stop& value, std::ostream* out) { *out << value.name; }

class Signalled : public testing::TestWithParam<Stop> {};

TEST_P(Signalled, EndsTheSessionAsTheEndOfInputDoesAndSaves) {
    // Bob is added; Carl is half typed, his last line without its line feed.
    const std::string waiting = kAfterBob + addPrompts(3);
    for (const std::string& partial : {std::string(), std::string("Elm")}) {
        SCOPED_TRACE(partial.empty() ? "at a prompt" : "in the middle of a line");
        Sandbox sandbox;
        sandbox.writeData(record(kAnn));
        const std::unique_ptr<Running> program =
            sandbox.start(add(kBob) + lines({"6", "Carl", "Abe"}));
        ASSERT_TRUE(program->awaitOutput(waiting));
        program->type(partial);
        // Sent while the half line is still in the pipe, the signal would
        // end the wait before the program has it, and prove nothing.
        ASSERT_TRUE(program->awaitInputRead());
        program->signal(GetParam().signal);
        const RunResult run = program->finish();
        EXPECT_TRUE(cleanRun(run));
        EXPECT_EQ(run.out, waiting + kSaved);
        EXPECT_EQ(run.data, records({kAnn, kBob}));
    }
}

INSTANTIATE_TEST_SUITE_P(Request, Signalled,
                         testing::Values(Stop{"SIGHUP", SIGHUP}, Stop{"SIGTERM", SIGTERM}),
                         [](const testing::TestParamInfo<Stop>& info) { return info.param.name; });

// With no terminal to cancel a question at, Ctrl-C ends the session at
// once, unsaved, and says so.
TEST(Signalled, AnInterruptEndsAtOnceWithoutSavingAndSaysSo) {
    const std::string waiting = kAfterBob + addPrompts(3);
    for (const std::string& typed : {add(kBob), add(kBob) + lines({"6", "Carl", "Abe"})}) {
        SCOPED_TRACE(typed == add(kBob) ? "at the option prompt" : "in the middle of an entry");
        Sandbox sandbox;
        sandbox.writeData(record(kAnn));
        const std::unique_ptr<Running> program = sandbox.start(typed);
        const std::string shown = typed == add(kBob) ? kAfterBob : waiting;
        ASSERT_TRUE(program->awaitOutput(shown));
        program->signal(SIGINT);
        const RunResult run = program->finish();
        EXPECT_EQ(run.exitCode(), 130) << run.howItEnded();
        EXPECT_EQ(run.out, shown);
        EXPECT_EQ(run.err, "Error: Interrupted: data.txt was not saved\n");
        EXPECT_EQ(run.data, record(kAnn));
        EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    }
}

// A program started with interrupts ignored, as a shell without job
// control starts a background job, keeps ignoring them.
TEST(Signalled, AnInterruptIgnoredFromTheStartStaysIgnored) {
    Sandbox sandbox;
    sandbox.writeData(record(kAnn));
    RunOptions options;
    options.interruptIgnored = true;
    const std::unique_ptr<Running> program = sandbox.start(add(kBob), options);
    ASSERT_TRUE(program->awaitOutput(kAfterBob));
    program->signal(SIGINT);  // discarded at once: an ignored signal is never pending
    program->type("1\n");
    const RunResult run = program->finish();
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, kAfterBob + blocks({kAnn, kBob}) + menu() + kSaved);
    EXPECT_EQ(run.data, records({kAnn, kBob}));
}

// True once the save's temporary file is there, or the program has saved
// already.
bool saveBegun(const Sandbox& sandbox, const Running& program) {
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.work())) {
        if (entry.path().filename().string().starts_with(".data.txt.addressbook-")) {
            return true;
        }
    }
    return program.output().ends_with(kSaved);
}

// Once the save has begun, an interrupt has nothing left to stop.
TEST(Signalled, AnInterruptDuringTheSaveLetsItFinish) {
    // Names in order make a chain, whose pre-order is the file's order; the
    // entry added and deleted makes the book one to save.
    const std::string book = numberedBook(100000);
    Sandbox sandbox;
    sandbox.writeData(book);
    const std::unique_ptr<Running> program = sandbox.start(addAndDelete() + "8\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        seen = saveBegun(sandbox, *program);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(seen) << "the save never began";
    program->signal(SIGINT);
    const RunResult run = program->finish();
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(kAddedAndDeleted + menu()));
    EXPECT_FALSE(run.dataLeftAlone) << "the book was not saved";
    EXPECT_TRUE(sameBytes(run.data.value_or(""), book));
}

// True once the process `pid` blocks SIGHUP and SIGTERM (from /proc).
bool holdsTerminationRequests(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:")) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            const unsigned long long wanted = (1ULL << (SIGHUP - 1)) | (1ULL << (SIGTERM - 1));
            return (mask & wanted) == wanted;
        }
    }
    return false;
}

TEST(Signalled, ARequestDuringTheLoadLetsItFinishAndSavesTheWholeBook) {
    if (underLauncher()) {
        GTEST_SKIP() << "valgrind's own signal mask hides the program's";
    }
    // Names in order make a chain, whose pre-order is the file's order: a
    // whole load and save give the same bytes back.
    const std::string book = numberedBook(100000);
    Sandbox sandbox;
    sandbox.writeData(book);
    const std::unique_ptr<Running> program = sandbox.start("");
    // The request goes in as soon as the program holds it back, which is
    // before the load starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!holdsTerminationRequests(program->pid())) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the program never held back termination requests";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    program->signal(SIGTERM);
    const RunResult run = program->finish();
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(menu()));
    EXPECT_TRUE(sameBytes(run.data.value_or(""), book));
}

TEST(Signalled, ARequestDuringTheSaveLetsItFinish) {
    const std::string book = numberedBook(100000);
    Sandbox sandbox;
    sandbox.writeData(book);
    const std::unique_ptr<Running> program = sandbox.start(addAndDelete() + "8\n");
    // As soon as the save's temporary file is there, or the program has
    // saved already: either way the request must change nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool seen = false; !seen;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the program neither started its save nor saved";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        seen = saveBegun(sandbox, *program);
    }
    program->signal(SIGTERM);
    const RunResult run = program->finish();
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(kAddedAndDeleted + menu()));
    EXPECT_FALSE(run.dataLeftAlone) << "the book was not saved";
    EXPECT_TRUE(sameBytes(run.data.value_or(""), book));
}

// --- Symbolic links --------------------------------------------------------

TEST(Links, ALinkAndAChainOfLinksAreFollowedAndStayLinks) {
    for (const bool chain : {false, true}) {
        SCOPED_TRACE(chain ? "a chain of links" : "one link");
        Sandbox sandbox;
        const std::string target = sandbox.outside() + "/book.txt";
        writeFile(target, record(kAnn));
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        std::vector<std::pair<std::string, std::string>> links;
        if (chain) {
            // Relative, then absolute, then relative to its own directory.
            links = {{sandbox.dataPath(), "link1"},
                     {sandbox.work() + "/link1", sandbox.outside() + "/link2"},
                     {sandbox.outside() + "/link2", "book.txt"}};
        } else {
            links = {{sandbox.dataPath(), "../book.txt"}};
        }
        for (const auto& [path, to] : links) {
            makeLink(to, path);
        }
        const RunResult run = sandbox.run(add(kBob) + "8\n");
        EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, session(menu() + kAddPrompts + menu()));
        for (const auto& [path, to] : links) {
            EXPECT_EQ(linkText(path), to) << path;
        }
        EXPECT_EQ(readFile(target), records({kAnn, kBob}));
        EXPECT_EQ(modeOf(target), 0640);
        std::vector<std::string> outside;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.outside())) {
            if (entry.path().filename() != "work") {
                outside.push_back(entry.path().filename().string());
            }
        }
        std::sort(outside.begin(), outside.end());
        using Names = std::vector<std::string>;
        const Names outsideNames = chain ? Names{"book.txt", "link2"} : Names{"book.txt"};
        const Names workNames = chain ? Names{"data.txt", "link1"} : Names{"data.txt"};
        EXPECT_EQ(outside, outsideNames);
        EXPECT_EQ(run.files, workNames);
    }
}

TEST(Links, ALinkToNothingIsAnEmptyBookAndTheSaveCreatesItsTarget) {
    Sandbox sandbox;
    const std::string target = sandbox.outside() + "/new.txt";
    makeLink("../new.txt", sandbox.dataPath());
    RunOptions options;
    options.umask = 027;
    const RunResult run = sandbox.run(lines({"1"}) + add(kBob) + "8\n", options);
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, session(menu() + menu() + kAddPrompts + menu()));
    EXPECT_EQ(linkText(sandbox.dataPath()), "../new.txt");
    EXPECT_EQ(readFile(target), record(kBob));
    EXPECT_EQ(modeOf(target), 0640);
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
}

// --- Failed standard output ------------------------------------------------

struct Output {
    std::string name;
    StandardOutput output;
    std::string reason;
};

void PrintTo(const Output& value, std::ostream* out) { *out << value.name; }

class FailedOutput : public testing::TestWithParam<Output> {};

TEST_P(FailedOutput, IsReportedAtTheEndAfterTheBookIsSaved) {
    RunOptions options;
    options.output = GetParam().output;
    // A listing and prompts between two additions: the dialogue goes on.
    const RunResult run =
        runOnce(record(kAnn), add(kBob) + lines({"1"}) + add(kCarl) + "8\n", options);
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.err, "Error: Could not write to standard output: " + GetParam().reason + "\n");
    EXPECT_EQ(run.data, records({kAnn, kCarl, kBob}));  // Abe sorts before Lee
    EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, FailedOutput,
    testing::Values(Output{"closed", StandardOutput::kClosed, "Bad file descriptor"},
                    Output{"full", StandardOutput::kFull, "No space left on device"},
                    Output{"reader_gone", StandardOutput::kBrokenPipe, "Broken pipe"}),
    [](const testing::TestParamInfo<Output>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
