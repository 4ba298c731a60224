#include "harness.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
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

// The child's side of a run: never returns.
[[noreturn]] void startProgram(const std::string& work, const std::string& in,
                               const std::string& out, const std::string& err, mode_t mask,
                               std::optional<std::uint64_t> fileSizeLimit, char* const argv[]) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int inFd = ::open(in.c_str(), O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
        ::dup2(errFd, 2) < 0 || ::chdir(work.c_str()) != 0) {
        ::_exit(126);
    }
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
    ::umask(mask);
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    if (fileSizeLimit) {
        const rlimit limit{static_cast<rlim_t>(*fileSizeLimit),
                           static_cast<rlim_t>(*fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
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
            startProgram(launch.work, launch.in, launch.out, launch.err,
                         static_cast<mode_t>(launch.umask), launch.fileSizeLimit, argv.data());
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

#endif  // _WIN32

}  // namespace

#ifdef _WIN32
// A Windows process has no signals: it always ends with an exit code.
bool RunResult::exited() const { return true; }

int RunResult::exitCode() const { return waitStatus; }

std::string RunResult::howItEnded() const { return "exit code " + std::to_string(waitStatus); }
#else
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
#endif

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
    writeRawData(testing_support::platformText(bytes), mode);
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

RunResult Sandbox::run(std::string_view input, const RunOptions& options) {
    const std::string in = (fs::path(root_) / "stdin").string();
    const std::string out = (fs::path(root_) / "stdout").string();
    const std::string err = (fs::path(root_) / "stderr").string();
    // What a user types ends each line as the platform's console does.
    writeFile(in, testing_support::platformText(input));

    RunResult result;
#ifdef _WIN32
    if (options.fileSizeLimit) {
        ADD_FAILURE() << "Windows has no file-size limit for a process";
    }
    const ProcessEnd end = runWindowsProcess(ADDRESSBOOK_WINDOWS_PATH, work_, in, out, err);
    result.waitStatus = end.exitCode;
    result.peakRssKiB = end.peakRssKiB;
#else
    Launch launch{
        work_,
        in,
        out,
        err,
        static_cast<std::uint32_t>(options.umask),
        options.fileSizeLimit ? std::optional<std::uint64_t>(*options.fileSizeLimit) : std::nullopt,
        launcherWords()};
    launch.argv.emplace_back(ADDRESSBOOK_PATH);

    if (!spawner().run(launch, result.waitStatus, result.peakRssKiB)) {
        throw std::runtime_error("could not start the program: the spawner has gone");
    }
#endif
    result.rawOut = readFile(out).value_or("");
    result.rawErr = readFile(err).value_or("");
    std::error_code ignored;
    fs::remove(in, ignored);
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
    return result;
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
