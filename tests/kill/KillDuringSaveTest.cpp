// Kills the real addressbook program with SIGKILL while it saves a book of
// 100000 entries, at moments spread over the save, and checks what a crash
// may leave behind: data.txt is byte for byte either the old file or the
// complete new one, and the next run in that directory loads it and, given
// a change to save, saves it normally, removing whatever temporary file the
// kill left there.
//
// The moments come from one uninterrupted run on a copy of the book, which
// shows when the save's temporary file (".data.txt.addressbook-*") appears,
// how long it lives until the rename and how long the program runs after
// that. Two kills go in before the save starts, fourteen wait for the
// temporary file to appear and strike after delays spread over its measured
// life, and four wait for it to vanish in the rename and strike after delays
// spread over the rest of the run. Where each kill landed is read off the
// directory afterwards, so timing decides only the spread, never the
// verdict.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "balanced_book.h"
#include "dialogue.h"
#include "fixtures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kEntries = 100000;
constexpr int kKillsBeforeSave = 2;
constexpr int kKillsDuringSave = 14;
constexpr int kKillsAfterRename = 4;
constexpr std::string_view kTempPrefix = ".data.txt.addressbook-";
constexpr std::string_view kSaved = "Address book saved.\n";

// The entry added, a name no generated book holds.
const fixtures::Entry kNewEntry = [] {
    fixtures::Entry e = fixtures::person("New", "Entry", 5, "Friend");
    e.street = "1 First Street";
    e.city = "Springfield";
    e.state = "IL";
    e.zip = "62701";
    e.day = 17;
    e.phone = "555-0100";
    return e;
}();
// Adds an entry, so the new file differs from the old one, then saves.
const std::string kAddThenSave = dialogue::add(kNewEntry) + "8\n";
const std::string kAddedRecord = fixtures::record(kNewEntry);
// Only a changed book is saved: an entry added and deleted again changes it
// and leaves the tree, and so the saved file, as they were.
const std::string kSaveUnchanged = dialogue::addAndDelete() + "8\n";

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    ASSERT_TRUE(file) << "cannot write " << path;
}

std::vector<std::string> tempFiles(const fs::path& dir) {
    std::vector<std::string> names;
    if (DIR* stream = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(stream)) {
            if (std::string_view(entry->d_name).starts_with(kTempPrefix)) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(stream);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The program running in `dir` with `input` as its standard input; its
// output goes to files beside `dir`.
class Program {
public:
    Program(const fs::path& dir, std::string_view input)
        : stdoutPath_(dir.string() + ".out"), stderrPath_(dir.string() + ".err") {
        const fs::path stdinPath = dir.string() + ".in";
        writeFile(stdinPath, input);
        started_ = Clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int in = ::open(stdinPath.c_str(), O_RDONLY);
            const int out = ::open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
                ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) {
                ::_exit(126);
            }
            ::execl(ADDRESSBOOK_PATH, ADDRESSBOOK_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    Clock::time_point startedAt() const { return started_; }

    // True once the program has ended; reaps it.
    bool ended() {
        if (!status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            }
        }
        return status_.has_value();
    }

    int wait() {
        while (!status_) {
            int status = 0;
            const pid_t waited = ::waitpid(pid_, &status, 0);
            if (waited == pid_) {
                status_ = status;
            } else if (waited < 0 && errno != EINTR) {
                // Not a status any check below takes for an end.
                ADD_FAILURE() << "cannot wait for the program: " << std::strerror(errno);
                status_ = -1;
            }
        }
        return *status_;
    }

    void kill() { ::kill(pid_, SIGKILL); }

    std::string output() const { return readFile(stdoutPath_); }
    std::string errors() const { return readFile(stderrPath_); }

private:
    fs::path stdoutPath_;
    fs::path stderrPath_;
    Clock::time_point started_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// Polls until the temporary file is there (`present`) or gone, or until
// the program ends; the moment it was first seen so, unless the program
// ended first.
std::optional<Clock::time_point> awaitTempFile(Program& program, const fs::path& dir,
                                               bool present) {
    for (;;) {
        if (tempFiles(dir).empty() != present) {
            return Clock::now();
        }
        if (program.ended()) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

class KillDuringSave : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure()) {
            std::cout << "kept for inspection: " << root_ << "\n";
            dir_.keep();
        }
    }
    fixtures::TempDir dir_{"addressbook-kill-"};
    const fs::path root_ = dir_.path();
};

TEST_F(KillDuringSave, DataFileIsOldOrNewAfterEveryKillAndLoadsAgain) {
    const std::string oldBook = testing_support::balancedBook(kEntries);

    // One uninterrupted run on a copy gives the new file and the timing.
    const fs::path referenceDir = root_ / "reference";
    fs::create_directory(referenceDir);
    writeFile(referenceDir / "data.txt", oldBook);
    Program reference(referenceDir, kAddThenSave);
    ASSERT_TRUE(reference.started());
    // Unseen moments stay at the end of the run: a save too quick to be
    // seen leaves its windows empty, and the kills come as early as the
    // polling allows.
    const std::optional<Clock::time_point> tempSeen = awaitTempFile(reference, referenceDir, true);
    std::optional<Clock::time_point> tempGone;
    if (tempSeen) {
        tempGone = awaitTempFile(reference, referenceDir, false);
    }
    while (!reference.ended()) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    const Clock::time_point referenceEnd = Clock::now();
    ASSERT_TRUE(exitedWith(reference.wait(), EXIT_SUCCESS)) << reference.errors();
    ASSERT_TRUE(reference.output().ends_with(kSaved));
    ASSERT_TRUE(tempFiles(referenceDir).empty());
    const std::string newBook = readFile(referenceDir / "data.txt");
    ASSERT_TRUE(newBook.size() == oldBook.size() + kAddedRecord.size() &&
                newBook.find(kAddedRecord) != std::string::npos)
        << "the new file is not the old one with the added record";

    const Clock::time_point start = reference.startedAt();
    const Clock::time_point seenAt = tempSeen.value_or(referenceEnd);
    const Clock::time_point goneAt = tempGone.value_or(referenceEnd);
    const Clock::duration untilTemp = seenAt - start;
    const Clock::duration tempLife = goneAt - seenAt;
    const Clock::duration afterRename = referenceEnd - goneAt;
    std::cout << "uninterrupted run: " << Millis(referenceEnd - start).count()
              << " ms; the temporary file appeared after " << Millis(untilTemp).count()
              << " ms and lived " << Millis(tempLife).count() << " ms; the program ended "
              << Millis(afterRename).count() << " ms after the rename\n";

    int before = 0;      // killed before the temporary file existed
    int duringSave = 0;  // killed while it existed: before the rename
    int afterSave = 0;   // killed after the rename
    int completed = 0;   // the program had ended before the kill
    const int kills = kKillsBeforeSave + kKillsDuringSave + kKillsAfterRename;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const fs::path dir = root_ / ("kill" + std::to_string(kill));
        fs::create_directory(dir);
        writeFile(dir / "data.txt", oldBook);

        Program program(dir, kAddThenSave);
        ASSERT_TRUE(program.started());
        std::optional<Clock::time_point> seen;  // the temporary file's appearance
        std::optional<Clock::time_point> gone;  // its disappearance in the rename
        if (kill < kKillsBeforeSave) {
            // Into the load or the dialogue, at fractions of the way to the save.
            std::this_thread::sleep_until(program.startedAt() +
                                          untilTemp * (kill + 1) / (kKillsBeforeSave + 1));
        } else if (kill < kKillsBeforeSave + kKillsDuringSave) {
            const int step = kill - kKillsBeforeSave;
            if ((seen = awaitTempFile(program, dir, true))) {
                std::this_thread::sleep_until(*seen + tempLife * step / kKillsDuringSave);
            }
        } else {
            const int step = kill - kKillsBeforeSave - kKillsDuringSave;
            if ((seen = awaitTempFile(program, dir, true))) {
                if ((gone = awaitTempFile(program, dir, false))) {
                    std::this_thread::sleep_until(*gone + afterRename * step / kKillsAfterRename);
                }
            }
        }
        const Clock::time_point killedAt = Clock::now();
        program.kill();
        const int status = program.wait();
        ASSERT_TRUE(killed(status) || exitedWith(status, EXIT_SUCCESS))
            << "status " << status << ": " << program.errors();

        const std::string left = readFile(dir / "data.txt");
        const std::vector<std::string> leftTemps = tempFiles(dir);
        ASSERT_TRUE(left == oldBook || left == newBook)
            << "data.txt is neither the old nor the new file: " << left.size() << " bytes (old "
            << oldBook.size() << ", new " << newBook.size() << ")";
        const char* phase = nullptr;
        if (!killed(status)) {
            ++completed;
            phase = "the program had ended";
        } else if (left == newBook) {
            ++afterSave;
            phase = "after the rename";
        } else if (!leftTemps.empty()) {
            ++duringSave;
            phase = "during the save, before the rename";
        } else {
            ++before;
            phase = "before the save";
        }
        std::cout << "kill " << kill << " at " << Millis(killedAt - program.startedAt()).count()
                  << " ms";
        if (seen) {
            std::cout << " (" << Millis(killedAt - *seen).count()
                      << " ms after the temporary file appeared";
            if (gone) {
                std::cout << ", " << Millis(killedAt - *gone).count() << " ms after the rename";
            }
            std::cout << ")";
        }
        std::cout << ": " << phase << (left == newBook ? ", new file" : ", old file")
                  << ", temporary files left: " << leftTemps.size() << "\n";

        // The next run loads what is there and saves it unchanged.
        Program next(dir, kSaveUnchanged);
        ASSERT_TRUE(next.started());
        const int nextStatus = next.wait();
        EXPECT_TRUE(exitedWith(nextStatus, EXIT_SUCCESS)) << "status " << nextStatus;
        EXPECT_EQ(next.errors(), "");
        EXPECT_TRUE(next.output().ends_with(kSaved)) << "the next run did not save";
        EXPECT_TRUE(readFile(dir / "data.txt") == left) << "the next run changed data.txt";
        EXPECT_EQ(tempFiles(dir), std::vector<std::string>{})
            << "the next run left a temporary file, its own or the killed save's";
        fs::remove_all(dir);
        if (HasFailure()) {
            break;
        }
    }

    std::cout << "kills: " << before << " before the save, " << duringSave
              << " during the save (temporary file present, before the rename), " << afterSave
              << " after the rename, " << completed << " after the program had ended\n";
    RecordProperty("killed_before_save", before);
    RecordProperty("killed_during_save", duringSave);
    RecordProperty("killed_after_rename", afterSave);
    RecordProperty("completed_before_kill", completed);
    // Not a timing check: without a kill inside the save this test proved
    // nothing about it. A kill right as the temporary file appears lands
    // inside a save that writes and flushes ten megabytes.
    EXPECT_GT(duringSave, 0) << "no kill landed while the temporary file existed";
}

}  // namespace
