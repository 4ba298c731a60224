#include "harness.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef ADDRESSBOOK_PATH
#error "ADDRESSBOOK_PATH must name the addressbook executable"
#endif

namespace e2e {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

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

Sandbox::Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "addressbook-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    root_ = pattern;
    work_ = root_ + "/work";
    if (::mkdir(work_.c_str(), 0755) != 0) {
        fail("mkdir " + work_);
    }
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string Sandbox::dataPath() const { return work_ + "/data.txt"; }

void Sandbox::writeData(std::string_view bytes, mode_t mode) {
    writeFile(dataPath(), bytes);
    if (::chmod(dataPath().c_str(), mode) != 0) {
        fail("chmod data.txt");
    }
}

void Sandbox::makeDataDirectory(std::string_view bytes) {
    if (::mkdir(dataPath().c_str(), 0755) != 0) {
        fail("mkdir data.txt");
    }
    writeFile(dataPath() + "/keep", bytes);
}

RunResult Sandbox::run(std::string_view input, const RunOptions& options) {
    const std::string in = root_ + "/stdin";
    const std::string out = root_ + "/stdout";
    const std::string err = root_ + "/stderr";
    writeFile(in, input);

    Launch launch{
        work_,
        in,
        out,
        err,
        static_cast<std::uint32_t>(options.umask),
        options.fileSizeLimit ? std::optional<std::uint64_t>(*options.fileSizeLimit) : std::nullopt,
        launcherWords()};
    launch.argv.emplace_back(ADDRESSBOOK_PATH);

    RunResult result;
    if (!spawner().run(launch, result.waitStatus, result.peakRssKiB)) {
        throw std::runtime_error("could not start the program: the spawner has gone");
    }
    result.out = readFile(out).value_or("");
    result.err = readFile(err).value_or("");
    ::unlink(in.c_str());
    ::unlink(out.c_str());
    ::unlink(err.c_str());

    struct stat info {};
    if (::lstat(dataPath().c_str(), &info) == 0) {
        result.dataMode = info.st_mode & 07777;
        result.dataIsDirectory = S_ISDIR(info.st_mode);
        if (S_ISREG(info.st_mode)) {
            result.data = readFile(dataPath());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
        result.files.push_back(entry.path().filename().string());
    }
    std::sort(result.files.begin(), result.files.end());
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

bool underLauncher() { return !launcherWords().empty(); }

bool measuresMemory() {
#ifdef ADDRESSBOOK_E2E_SANITIZED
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
