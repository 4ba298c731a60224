#include "harness.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "line_ends.h"
#include "process_windows.h"

#ifndef ADDRESSBOOK_PATH
#error "ADDRESSBOOK_PATH must name the addressbook executable"
#endif

namespace e2e {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

#ifndef _WIN32
std::vector<std::string> launcherWords() {
    std::vector<std::string> words;
    const char* launcher = std::getenv("ADDRESSBOOK_LAUNCHER");
    if (launcher == nullptr) {
        return words;
    }
    std::istringstream in(launcher);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Everything the child of a run needs to become the program.
struct ChildSetup {
    std::string work, in, out, err;
    int inFd = -1;  // standard input when not negative, else the file `in`
    mode_t umask = 022;
    std::optional<std::uint64_t> fileSizeLimit;
    std::optional<std::uint64_t> addressSpaceLimit;
    std::optional<uid_t> user;
    StandardOutput output = StandardOutput::kFile;
    std::vector<std::string> environment;
};

// The child's side of a run: never returns.
[[noreturn]] void startProgram(const ChildSetup& setup, char* const argv[]) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int inFd = setup.inFd >= 0 ? setup.inFd : ::open(setup.in.c_str(), O_RDONLY);
    int outFd = -1;
    switch (setup.output) {
        case StandardOutput::kFile:
        case StandardOutput::kClosed:
            outFd = ::open(setup.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case StandardOutput::kFull:
            outFd = ::open("/dev/full", O_WRONLY);
            break;
        case StandardOutput::kBrokenPipe: {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                outFd = ends[1];
            }
            break;
        }
    }
    const int errFd = ::open(setup.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
        ::dup2(errFd, 2) < 0 || ::chdir(setup.work.c_str()) != 0) {
        ::_exit(126);
    }
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
    if (setup.output == StandardOutput::kClosed) {
        ::close(1);
    }
    ::umask(setup.umask);
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    for (const std::string& variable : setup.environment) {
        const std::size_t equals = variable.find('=');
        ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    if (setup.fileSizeLimit) {
        const rlimit limit{static_cast<rlim_t>(*setup.fileSizeLimit),
                           static_cast<rlim_t>(*setup.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(126);
        }
    }
    if (setup.user) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(*setup.user) != 0 ||
            ::setuid(*setup.user) != 0) {
            ::_exit(126);
        }
    }
    if (setup.addressSpaceLimit) {
        const rlimit limit{static_cast<rlim_t>(*setup.addressSpaceLimit),
                           static_cast<rlim_t>(*setup.addressSpaceLimit)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(126);
        }
    }
    ::execvp(argv[0], argv);
    ::_exit(127);
}

// Pipe messages: fixed-size numbers and length-prefixed strings.
bool sendBytes(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool receiveBytes(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t done = ::read(fd, at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

template <typename Number>
bool sendNumber(int fd, Number value) {
    return sendBytes(fd, &value, sizeof value);
}

template <typename Number>
bool receiveNumber(int fd, Number& value) {
    return receiveBytes(fd, &value, sizeof value);
}

bool sendString(int fd, const std::string& text) {
    return sendNumber<std::uint64_t>(fd, text.size()) && sendBytes(fd, text.data(), text.size());
}

bool receiveString(int fd, std::string& text) {
    std::uint64_t size = 0;
    if (!receiveNumber(fd, size)) {
        return false;
    }
    text.resize(size);
    return receiveBytes(fd, text.data(), size);
}

// One run to start, as sent to the spawner.
struct Launch {
    std::string work, in, out, err;
    std::uint32_t umask = 022;
    std::optional<std::uint64_t> fileSizeLimit;
    std::vector<std::string> argv;

    bool send(int fd) const {
        bool ok = sendString(fd, work) && sendString(fd, in) && sendString(fd, out) &&
                  sendString(fd, err) && sendNumber(fd, umask) &&
                  sendNumber<std::uint8_t>(fd, fileSizeLimit ? 1 : 0) &&
                  sendNumber<std::uint64_t>(fd, fileSizeLimit.value_or(0)) &&
                  sendNumber<std::uint64_t>(fd, argv.size());
        for (const std::string& word : argv) {
            ok = ok && sendString(fd, word);
        }
        return ok;
    }

    bool receive(int fd) {
        std::uint8_t hasLimit = 0;
        std::uint64_t limit = 0;
        std::uint64_t words = 0;
        if (!(receiveString(fd, work) && receiveString(fd, in) && receiveString(fd, out) &&
              receiveString(fd, err) && receiveNumber(fd, umask) && receiveNumber(fd, hasLimit) &&
              receiveNumber(fd, limit) && receiveNumber(fd, words))) {
            return false;
        }
        fileSizeLimit = hasLimit != 0 ? std::optional<std::uint64_t>(limit) : std::nullopt;
        argv.resize(words);
        for (std::string& word : argv) {
            if (!receiveString(fd, word)) {
                return false;
            }
        }
        return true;
    }
};

// The spawner's loop: start each requested run, wait for it, and report
// its wait status and peak RSS. Ends when the test process goes away.
[[noreturn]] void serveLaunches(int requests, int replies) {
    for (Launch launch; launch.receive(requests);) {
        std::vector<char*> argv;
        for (std::string& word : launch.argv) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::int32_t status = -1;
        std::int64_t peakRssKiB = -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(requests);
            ::close(replies);
            ChildSetup setup;
            setup.work = launch.work;
            setup.in = launch.in;
            setup.out = launch.out;
            setup.err = launch.err;
            setup.umask = static_cast<mode_t>(launch.umask);
            setup.fileSizeLimit = launch.fileSizeLimit;
            startProgram(setup, argv.data());
        }
        if (pid > 0) {
            int waitStatus = 0;
            rusage usage{};
            pid_t waited = 0;
            do {
                waited = ::wait4(pid, &waitStatus, 0, &usage);
            } while (waited < 0 && errno == EINTR);
            if (waited == pid) {
                status = waitStatus;
                peakRssKiB = usage.ru_maxrss;
            }
        }
        if (!sendNumber(replies, status) || !sendNumber(replies, peakRssKiB)) {
            break;
        }
    }
    ::_exit(0);
}

// Runs are started from a small process forked when the test program
// starts, before any test has built large inputs: a child's peak RSS
// counts the pages it shares with the process it was forked from, so a
// child of the test process itself would be charged for the test's own
// strings.
class Spawner {
public:
    Spawner() {
        int toSpawner[2];
        int fromSpawner[2];
        if (::pipe2(toSpawner, O_CLOEXEC) != 0 || ::pipe2(fromSpawner, O_CLOEXEC) != 0) {
            return;
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Hold none of the test's output streams, so that nothing
            // waiting for them waits for this process.
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::close(toSpawner[1]);
            ::close(fromSpawner[0]);
            serveLaunches(toSpawner[0], fromSpawner[1]);
        }
        ::close(toSpawner[0]);
        ::close(fromSpawner[1]);
        if (pid < 0) {
            ::close(toSpawner[1]);
            ::close(fromSpawner[0]);
            return;
        }
        requests_ = toSpawner[1];
        replies_ = fromSpawner[0];
    }

    // Starts `launch` and waits for it; false if the spawner is gone.
    bool run(const Launch& launch, int& waitStatus, long& peakRssKiB) {
        std::int32_t status = -1;
        std::int64_t peak = -1;
        if (requests_ < 0 || !launch.send(requests_) || !receiveNumber(replies_, status) ||
            !receiveNumber(replies_, peak) || peak < 0) {
            return false;
        }
        waitStatus = status;
        peakRssKiB = static_cast<long>(peak);
        return true;
    }

private:
    int requests_ = -1;
    int replies_ = -1;
};

Spawner& spawner() {
    static Spawner instance;
    return instance;
}

// Started during static initialisation, while the test process is small.
[[maybe_unused]] const Spawner& kStartedEarly = spawner();

}  // namespace

bool RunResult::exited() const { return WIFEXITED(waitStatus); }

int RunResult::exitCode() const { return exited() ? WEXITSTATUS(waitStatus) : -1; }

std::string RunResult::howItEnded() const {
    if (WIFEXITED(waitStatus)) {
        return "exit code " + std::to_string(WEXITSTATUS(waitStatus));
    }
    if (WIFSIGNALED(waitStatus)) {
        return std::string("killed by signal ") + ::strsignal(WTERMSIG(waitStatus));
    }
    return "wait status " + std::to_string(waitStatus);
}

#else   // _WIN32

}  // namespace

// A Windows process has no signals: it always ends with an exit code.
bool RunResult::exited() const { return true; }

int RunResult::exitCode() const { return waitStatus; }

std::string RunResult::howItEnded() const { return "exit code " + std::to_string(waitStatus); }
#endif  // _WIN32

Sandbox::Sandbox() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const fs::path candidate = base / ("addressbook-e2e-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            root_ = candidate.string();
        }
    }
    if (root_.empty()) {
        fail("create a temporary directory under " + base.string());
    }
    work_ = (fs::path(root_) / "work").string();
    std::error_code error;
    if (!fs::create_directory(work_, error)) {
        fail("mkdir " + work_);
    }
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string Sandbox::dataPath() const { return (fs::path(work_) / "data.txt").string(); }

void Sandbox::writeData(std::string_view bytes, mode_t mode) {
    writeRawData(platformText(bytes), mode);
}

void Sandbox::writeRawData(std::string_view bytes, mode_t mode) {
    writeFile(dataPath(), bytes);
    // On Windows only the owner's write bit counts: without it, read-only.
    std::error_code error;
    fs::permissions(dataPath(), static_cast<fs::perms>(mode), error);
    if (error) {
        fail("chmod data.txt");
    }
}

void Sandbox::makeDataDirectory(std::string_view bytes) {
    std::error_code error;
    if (!fs::create_directory(dataPath(), error)) {
        fail("mkdir data.txt");
    }
    writeFile((fs::path(dataPath()) / "keep").string(), bytes);
}

#ifndef _WIN32
namespace {

// True when `options` ask for more than the spawner can set up.
bool needsDirectStart(const RunOptions& options) {
    return options.addressSpaceLimit || options.user || options.output != StandardOutput::kFile ||
           !options.environment.empty();
}

ChildSetup setupFor(const std::string& work, const std::string& in, const std::string& out,
                    const std::string& err, const RunOptions& options) {
    ChildSetup setup;
    setup.work = work;
    setup.in = in;
    setup.out = out;
    setup.err = err;
    setup.umask = options.umask;
    if (options.fileSizeLimit) {
        setup.fileSizeLimit = *options.fileSizeLimit;
    }
    if (options.addressSpaceLimit) {
        setup.addressSpaceLimit = *options.addressSpaceLimit;
    }
    setup.user = options.user;
    setup.output = options.output;
    setup.environment = options.environment;
    return setup;
}

std::vector<std::string> programWords() {
    std::vector<std::string> words = launcherWords();
    words.emplace_back(ADDRESSBOOK_PATH);
    return words;
}

// Forks the program from the test process itself; its pid.
pid_t forkProgram(const ChildSetup& setup) {
    std::vector<std::string> words = programWords();
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        startProgram(setup, argv.data());
    }
    if (pid < 0) {
        fail("fork");
    }
    return pid;
}

int waitFor(pid_t pid, long* peakRssKiB) {
    int waitStatus = 0;
    rusage usage{};
    pid_t waited = 0;
    do {
        waited = ::wait4(pid, &waitStatus, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        fail("wait4");
    }
    if (peakRssKiB != nullptr) {
        *peakRssKiB = usage.ru_maxrss;
    }
    return waitStatus;
}

}  // namespace

void Sandbox::prepareFor(const RunOptions& options) {
    if (options.user) {
        // The other user must reach work() and may write in it.
        if (::chmod(root_.c_str(), 0755) != 0 || ::chmod(work_.c_str(), 0777) != 0) {
            fail("chmod the sandbox");
        }
    }
}

RunResult Sandbox::run(std::string_view input, const RunOptions& options) {
    const std::string in = root_ + "/stdin";
    const std::string out = root_ + "/stdout";
    const std::string err = root_ + "/stderr";
    writeFile(in, platformText(input));
    prepareFor(options);

    RunResult result;
    if (needsDirectStart(options)) {
        const pid_t pid = forkProgram(setupFor(work_, in, out, err, options));
        result.waitStatus = waitFor(pid, &result.peakRssKiB);
    } else {
        Launch launch{work_,
                      in,
                      out,
                      err,
                      static_cast<std::uint32_t>(options.umask),
                      options.fileSizeLimit ? std::optional<std::uint64_t>(*options.fileSizeLimit)
                                            : std::nullopt,
                      programWords()};
        if (!spawner().run(launch, result.waitStatus, result.peakRssKiB)) {
            throw std::runtime_error("could not start the program: the spawner has gone");
        }
    }
    ::unlink(in.c_str());
    collect(out, err, result);
    return result;
}

std::unique_ptr<Running> Sandbox::start(std::string_view input, const RunOptions& options) {
    // A test that writes to a program which has ended must see an error,
    // not be killed by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    prepareFor(options);
    const std::string tag = std::to_string(++started_);
    const std::string out = root_ + "/stdout-" + tag;
    const std::string err = root_ + "/stderr-" + tag;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    ChildSetup setup = setupFor(work_, "", out, err, options);
    setup.inFd = ends[0];
    const pid_t pid = forkProgram(setup);
    ::close(ends[0]);
    auto running = std::unique_ptr<Running>(new Running(*this, pid, ends[1], out, err));
    running->type(input);
    return running;
}

Running::Running(const Sandbox& sandbox, pid_t pid, int input, std::string out, std::string err)
    : sandbox_(sandbox), pid_(pid), input_(input), out_(std::move(out)), err_(std::move(err)) {}

Running::~Running() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, nullptr);
    }
    closeInput();
}

void Running::type(std::string_view bytes) {
    while (!bytes.empty() && input_ >= 0) {
        const ssize_t done = ::write(input_, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return;  // the program has stopped reading: it has ended
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void Running::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

testing::AssertionResult Running::awaitOutput(std::string_view expected) {
    // Long enough for a run under valgrind; a run that goes wrong usually
    // ends, which shows at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
        seen = readFile(out_).value_or("");
        if (seen == expected) {
            return testing::AssertionSuccess();
        }
        if (seen.size() > expected.size()) {
            break;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return testing::AssertionFailure()
                   << "the program ended with status " << status << " before its output was \""
                   << escaped(expected) << "\"; it was \"" << escaped(readFile(out_).value_or(""))
                   << "\"";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return testing::AssertionFailure()
           << "standard output is \"" << escaped(seen) << "\", not \"" << escaped(expected) << "\"";
}

std::string Running::output() const { return readFile(out_).value_or(""); }

void Running::signal(int number) {
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

void Running::kill() { signal(SIGKILL); }

RunResult Running::finish() {
    closeInput();
    RunResult result;
    if (pid_ > 0) {
        result.waitStatus = waitFor(pid_, &result.peakRssKiB);
        pid_ = -1;
    }
    sandbox_.collect(out_, err_, result);
    return result;
}

#else  // _WIN32

void Sandbox::prepareFor(const RunOptions& options) {
    // None of these can be set up for a Windows process; the tests that
    // need them skip on Windows.
    if (options.fileSizeLimit || options.addressSpaceLimit || options.user ||
        options.output != StandardOutput::kFile || !options.environment.empty()) {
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

    RunResult result;
    WindowsProcess process = startWindowsProcess(ADDRESSBOOK_WINDOWS_PATH, work_, &in, out, err);
    const ProcessEnd end = waitForWindowsProcess(process);
    result.waitStatus = end.exitCode;
    result.peakRssKiB = end.peakRssKiB;
    std::error_code ignored;
    fs::remove(in, ignored);
    collect(out, err, result);
    return result;
}

std::unique_ptr<Running> Sandbox::start(std::string_view input, const RunOptions& options) {
    prepareFor(options);
    const std::string tag = std::to_string(++started_);
    const std::string out = (fs::path(root_) / ("stdout-" + tag)).string();
    const std::string err = (fs::path(root_) / ("stderr-" + tag)).string();
    const WindowsProcess process =
        startWindowsProcess(ADDRESSBOOK_WINDOWS_PATH, work_, nullptr, out, err);
    auto running =
        std::unique_ptr<Running>(new Running(*this, static_cast<pid_t>(process.id), -1, out, err));
    running->process_ = process;
    running->type(input);
    return running;
}

Running::Running(const Sandbox& sandbox, pid_t pid, int input, std::string out, std::string err)
    : sandbox_(sandbox), pid_(pid), input_(input), out_(std::move(out)), err_(std::move(err)) {}

Running::~Running() {
    if (pid_ > 0) {
        killWindowsProcess(process_);
        waitForWindowsProcess(process_);
    }
    closeInput();
}

void Running::type(std::string_view bytes) { writeWindowsPipe(process_, platformText(bytes)); }

void Running::closeInput() { closeWindowsPipe(process_); }

testing::AssertionResult Running::awaitOutput(std::string_view expected) {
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

std::string Running::output() const {
    const std::string bytes = readFile(out_).value_or("");
    std::string text;
    return testing_support::fromPlatformText(bytes, text) ? text : bytes;
}

void Running::signal(int number) {
    ADD_FAILURE() << "signal " << number << " cannot be sent on Windows";
}

void Running::kill() {
    if (pid_ > 0) {
        killWindowsProcess(process_);
    }
}

RunResult Running::finish() {
    closeInput();
    RunResult result;
    if (pid_ > 0) {
        const ProcessEnd end = waitForWindowsProcess(process_);
        result.waitStatus = end.exitCode;
        result.peakRssKiB = end.peakRssKiB;
        pid_ = -1;
    }
    sandbox_.collect(out_, err_, result);
    return result;
}

#endif  // _WIN32

void Sandbox::collect(const std::string& out, const std::string& err, RunResult& result) const {
    result.rawOut = readFile(out).value_or("");
    result.rawErr = readFile(err).value_or("");
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);

    const fs::file_status status = fs::symlink_status(dataPath(), ignored);
    if (fs::exists(status)) {
        result.dataMode = static_cast<mode_t>(status.permissions() & fs::perms::mask);
        result.dataIsDirectory = fs::is_directory(status);
        if (fs::is_regular_file(status)) {
            result.rawData = readFile(dataPath());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
        result.files.push_back(entry.path().filename().string());
    }
    std::sort(result.files.begin(), result.files.end());

    // Every line end the program wrote must be the platform's; the tests
    // then compare the text with '\n' line ends.
    const auto text = [](const char* what, const std::string& bytes, std::string& into) {
        if (!testing_support::fromPlatformText(bytes, into)) {
            ADD_FAILURE() << what << " has a line end the platform does not write: \""
                          << escaped(bytes.substr(0, 2000)) << "\"";
            into = bytes;
        }
    };
    text("standard output", result.rawOut, result.out);
    text("standard error", result.rawErr, result.err);
    if (result.rawData) {
        result.data.emplace();
        text("data.txt", *result.rawData, *result.data);
    }
}

RunResult runOnce(const std::optional<std::string>& data, std::string_view input,
                  const RunOptions& options) {
    Sandbox sandbox;
    if (data) {
        sandbox.writeData(*data);
    }
    return sandbox.run(input, options);
}

bool underLauncher() {
#ifdef _WIN32
    return false;
#else
    return !launcherWords().empty();
#endif
}

bool underSanitizer() {
#ifdef ADDRESSBOOK_E2E_SANITIZED
    return true;
#else
    return false;
#endif
}

bool measuresMemory() {
#if defined(ADDRESSBOOK_E2E_SANITIZED) || defined(_WIN32)
    // Sanitizer shadow memory, or wine's working-set figures, would swamp
    // the program's own peak.
    return false;
#else
    return !underLauncher();
#endif
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        file.seekg(0);
        file.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    }
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        fail("write " + path);
    }
}

std::string escaped(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '"':
                text += "\\\"";
                break;
            default:
                if (byte < 0x20 || byte >= 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                    text += hex;
                } else {
                    text += c;
                }
        }
    }
    return text;
}

testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    const auto [left, right] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(left - actual.begin());
    const std::size_t from = at > 40 ? at - 40 : 0;
    return testing::AssertionFailure()
           << "sizes: actual " << actual.size() << ", expected " << expected.size()
           << "; first difference at byte " << at << "\n  actual:   \""
           << escaped(actual.substr(from, 120)) << "\"\n  expected: \""
           << escaped(expected.substr(from, 120)) << "\"\n  (both excerpts start at byte " << from
           << ")";
}

testing::AssertionResult cleanRun(const RunResult& result) {
    bool ok = true;
    std::ostringstream why;
    if (result.exitCode() != 0) {
        ok = false;
        why << "ended with " << result.howItEnded() << "; ";
    }
    if (!result.err.empty()) {
        ok = false;
        why << "standard error: \"" << escaped(result.err.substr(0, 2000)) << "\"; ";
    }
    if (result.files != std::vector<std::string>{"data.txt"}) {
        ok = false;
        why << "directory holds:";
        for (const std::string& name : result.files) {
            why << " \"" << escaped(name) << "\"";
        }
        why << "; ";
    }
    if (!result.data) {
        ok = false;
        why << "data.txt is not a regular file; ";
    }
    if (ok) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << why.str();
}

}  // namespace e2e
