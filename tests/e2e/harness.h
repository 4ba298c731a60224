// Runs the real addressbook program the way a user's shell would: in a
// fresh directory of its own, standard input read from a file holding the
// given bytes, standard output and standard error caught in files, and
// afterwards everything the run left behind collected for the test: the
// exit status and peak RSS (from wait4), data.txt, and the directory
// listing.
//
// Runs are forked from a small helper process started with the test
// program, so that a run's peak RSS is the program's own and not inflated
// by the pages of the test process it would otherwise share. On Windows
// the test process starts each run itself (process_windows.h).
//
// ADDRESSBOOK_LAUNCHER, when set, is a space-separated command put in front
// of the program (for instance a valgrind command line). Memory figures are
// then the launcher's, so checks on them should be skipped (see
// measuresMemory()).
#ifndef ADDRESSBOOK_TESTS_E2E_HARNESS_H
#define ADDRESSBOOK_TESTS_E2E_HARNESS_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"
#include "line_ends.h"
#include "process_windows.h"

namespace e2e {

using testing_support::platformText;

#ifdef _WIN32
// Windows has no user ids to switch to; RunOptions::user stays unset there.
using uid_t = unsigned int;
using gid_t = unsigned int;
#endif

// Where the child's standard output goes.
enum class StandardOutput {
    kFile,        // a file, read back into RunResult::out
    kClosed,      // nowhere: descriptor 1 is closed
    kFull,        // /dev/full: every write fails with ENOSPC
    kBrokenPipe,  // a pipe whose reading end is closed: EPIPE (or SIGPIPE)
};

// How the child process is set up, beyond its standard input. Any option
// below the first two makes the run start from the test process itself
// (peak RSS then is less exact).
struct RunOptions {
    // RLIMIT_FSIZE for the child, in bytes; none when unset. The child
    // starts with the default SIGXFSZ disposition, so a program that does
    // not handle the signal itself is killed by it.
    std::optional<std::size_t> fileSizeLimit;
    // The child's umask.
    mode_t umask = 022;
    // RLIMIT_AS for the child, in bytes; none when unset.
    std::optional<std::size_t> addressSpaceLimit;
    // Run as this user id, and group id of the same number, with no other
    // groups (the test must run as root). The sandbox is opened to it.
    std::optional<uid_t> user;
    // With `user`, the supplementary groups it is given.
    std::vector<gid_t> groups;
    StandardOutput output = StandardOutput::kFile;
    // "NAME=value" settings added to the child's environment.
    std::vector<std::string> environment;
    // The child starts with SIGINT ignored, as a shell starts a background
    // job when it has no job control.
    bool interruptIgnored = false;
    // The words after the program's name on its command line.
    std::vector<std::string> arguments;
};

// What tells one state of a file from another besides its bytes: on POSIX
// the file itself (device and inode), its size and the times of its last
// write and of its last change of any kind; on Windows its volume, file ID,
// size and time of last write. A file written again with the same bytes, given other
// permissions, or replaced by another, has another mark (unless all of it
// happens within the clock's tick).
struct FileMark {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t written = 0;  // nanoseconds, in the system's own epoch
    std::int64_t changed = 0;
    bool operator==(const FileMark&) const = default;
};

// The mark of the file at `path`, links followed; none when there is none.
std::optional<FileMark> markOf(const std::string& path);

// Everything one run of the program gave. out, err and data are the text
// with '\n' line ends; on Windows, where the program ends every line with
// CR LF, the run fails its test if any line end lacks the CR. The raw
// fields hold the bytes as written.
struct RunResult {
    std::string out;                  // standard output, every byte
    std::string err;                  // standard error, every byte
    int waitStatus = 0;               // as returned by wait4; the exit code on Windows
    std::optional<std::string> data;  // data.txt, when it is a regular file
    std::string rawOut;
    std::string rawErr;
    std::optional<std::string> rawData;
    bool dataIsDirectory = false;    // data.txt is a directory
    std::optional<mode_t> dataMode;  // permission bits of data.txt, if any
    std::vector<std::string> files;  // names in the working directory, sorted
    long peakRssKiB = 0;             // ru_maxrss of the child
    // data.txt (the file its links lead to) has the mark it had when the
    // run started, or is missing as it was then: not written, replaced,
    // created or removed.
    bool dataLeftAlone = false;

    bool exited() const;
    // The exit code, or -1 when the process did not exit normally.
    int exitCode() const;
    // A short account of how the process ended, for failure messages.
    std::string howItEnded() const;
};

class Running;

// A temporary directory for one or more runs of the program. The program
// runs in work(); the files that feed it and catch its output live beside
// it, so that work() shows only what the program itself left there. The
// whole tree is removed on destruction.
class Sandbox {
public:
    Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The program's working directory.
    const std::string& work() const { return work_; }
    // A directory outside work() on the same file system.
    const std::string& outside() const { return root_; }
    // The path of data.txt inside work().
    std::string dataPath() const;

    // Makes data.txt a regular file holding the text `bytes`, its line ends
    // the platform's (CR LF on Windows).
    void writeData(std::string_view bytes, mode_t mode = 0644);
    // Makes data.txt a regular file holding exactly `bytes`.
    void writeRawData(std::string_view bytes, mode_t mode = 0644);
    // Makes data.txt a directory holding one file, "keep", with `bytes`.
    void makeDataDirectory(std::string_view bytes = "inside\n");

    // Runs the program in work() with `input` as its standard input.
    RunResult run(std::string_view input, const RunOptions& options = {});

    // Starts the program in work() with a pipe as its standard input, which
    // gets `input` and then stays open, so the program waits for more.
    // Several may run at once.
    std::unique_ptr<Running> start(std::string_view input, const RunOptions& options = {});

private:
    friend class Running;
    void prepareFor(const RunOptions& options);
    // Fills `result` from the output files and work(), and removes the files;
    // `dataBefore` is data.txt's mark when the run started.
    void collect(const std::string& out, const std::string& err,
                 const std::optional<FileMark>& dataBefore, RunResult& result) const;

    fixtures::TempDir dir_{"addressbook-e2e-"};
    std::string root_;
    std::string work_;
    int started_ = 0;
};

// A program started by Sandbox::start(). Destroying it kills the program
// (SIGKILL) if it still runs.
class Running {
public:
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Writes `bytes` to the program's standard input.
    void type(std::string_view bytes);
    // Ends the program's standard input.
    void closeInput();
    // Waits until the program's standard output is exactly `expected`.
    testing::AssertionResult awaitOutput(std::string_view expected);
    // Waits until the program has read every byte typed so far, so that a
    // signal sent next finds them in the program, not in the pipe (POSIX
    // only).
    testing::AssertionResult awaitInputRead();
    // Standard output so far (with '\n' line ends on every platform).
    std::string output() const;
    // Sends the program the signal `number` (POSIX only).
    void signal(int number);
    // Ends the program at once: SIGKILL, or TerminateProcess on Windows.
    void kill();
    // Ends the input, waits for the program to end and collects the run.
    RunResult finish();
    // The program's process id, while it runs.
    pid_t pid() const { return pid_; }

private:
    friend class Sandbox;
    Running(const Sandbox& sandbox, pid_t pid, int input, std::string out, std::string err);

    const Sandbox& sandbox_;
    pid_t pid_;
    int input_;
    std::string out_;
    std::string err_;
    std::optional<FileMark> dataBefore_;  // data.txt's mark at the start
#ifdef _WIN32
    WindowsProcess process_;
#endif
};

// One run in a fresh sandbox: data.txt holds `data` beforehand, or is
// missing when `data` is empty-optional.
RunResult runOnce(const std::optional<std::string>& data, std::string_view input,
                  const RunOptions& options = {});

// True when runs go through ADDRESSBOOK_LAUNCHER.
bool underLauncher();

// True in a sanitizer build, where a memory limit or an LD_PRELOAD shim
// cannot work: the sanitizers reserve terabytes of address space and must
// come first in the library order.
bool underSanitizer();

// True when peak-RSS figures describe the program itself: no launcher and
// no sanitizer build, whose shadow memory would swamp them.
bool measuresMemory();

// The whole of a file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

// Compares two byte strings; on a mismatch the message gives both sizes,
// the first differing offset and a short escaped excerpt of each side, so
// that even strings of many megabytes fail readably.
testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected);

// The outcome of a run that went well: exit code 0, nothing on standard
// error, and nothing left in the directory but data.txt, a regular file.
testing::AssertionResult cleanRun(const RunResult& result);

// The outcome of a run that changed nothing and so wrote nothing: exit
// code 0, nothing on standard error, data.txt left alone (a missing one not
// created), and nothing else left in the directory.
testing::AssertionResult untouchedRun(const RunResult& result);

// Bytes shown with C-style escapes for everything outside printable ASCII.
std::string escaped(std::string_view bytes);

}  // namespace e2e

#endif  // ADDRESSBOOK_TESTS_E2E_HARNESS_H
