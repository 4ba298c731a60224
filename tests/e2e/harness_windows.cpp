// The Windows side of the harness: runs started with CreateProcessW
// (process_windows.h), which always end with an exit code.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "harness.h"
#include "line_ends.h"
#include "process_windows.h"

namespace e2e {

namespace fs = std::filesystem;

// A Windows process has no signals: it always ends with an exit code.
bool RunResult::exited() const { return true; }

// waitStatus holds the exit code itself here, not an encoded status as on POSIX.
int RunResult::exitCode() const { return waitStatus; }

std::string RunResult::howItEnded() const { return "exit code " + std::to_string(waitStatus); }

void Sandbox::prepareFor(const RunOptions& options) {
    // None of these can be set up for a Windows process; the tests that
    // need them skip on Windows.
    if (options.fileSizeLimit || options.addressSpaceLimit || options.user ||
        options.output != StandardOutput::kFile || !options.environment.empty()) {
        // Marks the test as failed but does not stop it: the caller goes on and runs the program
        // without the option.
        ADD_FAILURE() << "a run option that only POSIX systems have";
    }
}

RunResult Sandbox::run(std::string_view input, const RunOptions& options) {
    const std::string in = (fs::path(root_) / "stdin").string();
    const std::string out = (fs::path(root_) / "stdout").string();
    const std::string err = (fs::path(root_) / "stderr").string();
    // What a user types ends each line as the platform's console does.
    writeFile(in, platformText(input));
    prepareFor(options);
    // Has to be taken before the program starts, as collect() compares the data file with it
    // afterwards.
    const std::optional<FileMark> dataBefore = markOf(dataPath());

    RunResult result;
    // The address of `in` makes the file the standard input; start() passes null there and types
    // into a pipe instead.
    WindowsProcess process =
        startWindowsProcess(ADDRESSBOOK_WINDOWS_PATH, options.arguments, work_, &in, out, err);
    const ProcessEnd end = waitForWindowsProcess(process);
    result.waitStatus = end.exitCode;
    result.peakRssKiB = end.peakRssKiB;
    // With an error code, remove reports a failure there instead of throwing, so a leftover input
    // file does not fail the run.
    std::error_code ignored;
    fs::remove(in, ignored);
    collect(out, err, dataBefore, result);
    return result;
}

std::unique_ptr<Running> Sandbox::start(std::string_view input, const RunOptions& options) {
    prepareFor(options);
    const std::string tag = std::to_string(++started_);
    const std::string out = (fs::path(root_) / ("stdout-" + tag)).string();
    const std::string err = (fs::path(root_) / ("stderr-" + tag)).string();
    const std::optional<FileMark> dataBefore = markOf(dataPath());
    const WindowsProcess process =
        startWindowsProcess(ADDRESSBOOK_WINDOWS_PATH, options.arguments, work_, nullptr, out, err);
    // The -1 stands where the POSIX side passes its pipe: here the pipe is reached through
    // process_. The process id mainly serves as a mark that the process still has to be waited
    // for.
    auto running =
        std::unique_ptr<Running>(new Running(*this, static_cast<pid_t>(process.id), -1, out, err));
    running->dataBefore_ = dataBefore;
    // Must be set before type(), which writes through process_.
    running->process_ = process;
    running->type(input);
    return running;
}

Running::~Running() {
    if (pid_ > 0) {
        // Ends a process that finish() has not waited for, and waits until it is gone before the
        // pipe is closed.
        killWindowsProcess(process_);
        waitForWindowsProcess(process_);
    }
    closeInput();
}

// Converts line ends on the way, so tests type "\n" on both platforms.
void Running::type(std::string_view bytes) { writeWindowsPipe(process_, platformText(bytes)); }

// Called by finish() and again by the destructor, so a second call on the same process_ has to be
// harmless.
void Running::closeInput() { closeWindowsPipe(process_); }

testing::AssertionResult Running::awaitOutput(std::string_view expected) {
    // The file holds the platform's line ends, so the expected text is converted once and compared
    // in that form, lengths included.
    const std::string wanted = platformText(expected);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
        seen = readFile(out_).value_or("");
        if (seen == wanted) {
            return testing::AssertionSuccess();
        }
        if (seen.size() > wanted.size()) {
            break;
        }
        // Only asks whether the process has ended and leaves pid_ alone, unlike waitpid on POSIX,
        // so finish() can still fetch the exit code.
        if (windowsProcessEnded(process_)) {
            return testing::AssertionFailure()
                   << "the program ended before its output was \"" << escaped(wanted)
                   << "\"; it was \"" << escaped(readFile(out_).value_or("")) << "\"";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return testing::AssertionFailure()
           << "standard output is \"" << escaped(seen) << "\", not \"" << escaped(wanted) << "\"";
}

testing::AssertionResult Running::awaitInputRead() {
    return testing::AssertionFailure() << "the unread bytes of a pipe cannot be told on Windows";
}

std::string Running::output() const {
    const std::string bytes = readFile(out_).value_or("");
    std::string text;
    // Gives tests "\n" line ends to compare with. If the bytes cannot be converted back they are
    // returned as they are, so that the mismatch shows in the test.
    return testing_support::fromPlatformText(bytes, text) ? text : bytes;
}

void Running::signal(int number) {
    ADD_FAILURE() << "signal " << number << " cannot be sent on Windows";
}

// Does not wait; pid_ stays set, so finish() or the destructor still does.
void Running::kill() {
    if (pid_ > 0) {
        killWindowsProcess(process_);
    }
}

RunResult Running::finish() {
    // Comes before the wait, so that a program reading to the end of its input can finish.
    closeInput();
    RunResult result;
    if (pid_ > 0) {
        const ProcessEnd end = waitForWindowsProcess(process_);
        result.waitStatus = end.exitCode;
        result.peakRssKiB = end.peakRssKiB;
        // Tells the destructor that there is nothing left to kill or wait for.
        pid_ = -1;
    }
    sandbox_.collect(out_, err_, dataBefore_, result);
    return result;
}

// Runs are never wrapped in a launcher on Windows.
bool underLauncher() { return false; }

}  // namespace e2e
