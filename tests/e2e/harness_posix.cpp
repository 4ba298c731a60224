// The POSIX side of the harness: runs forked from the spawner process,
// resource limits, another user, signals and wait4's figures.
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "harness.h"
#include "line_ends.h"
#include "transfer_all.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to come straight after the call that failed, before another library call
// can change errno.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Splits the variable at whitespace and knows no quoting, so "tool -q" gives two words and a path
// with a space in it would be cut in two. Unset or blank gives an empty list, which means the
// program is started directly.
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
    // Serves as the group id as well: startProgram passes this one number to both setgid and
    // setuid. `groups` counts only when it is set.
    std::optional<uid_t> user;
    std::vector<gid_t> groups;
    StandardOutput output = StandardOutput::kFile;
    std::vector<std::string> environment;
    bool interruptIgnored = false;
};

// The child's side of a run: never returns.
[[noreturn]] void startProgram(const ChildSetup& setup, char* const argv[]) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The standard files are opened before the change of directory, user and limits below.
    // Relative paths therefore resolve from the parent's directory, and another user needs no
    // rights to these files.
    const int inFd = setup.inFd >= 0 ? setup.inFd : ::open(setup.in.c_str(), O_RDONLY);
    int outFd = -1;
    // kClosed opens the file too, so that outFd is valid for the check and the dup2 below;
    // descriptor 1 is closed only after that.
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
            // With the read end closed at once, the program's first write to standard output meets
            // a pipe without readers, which means SIGPIPE or EPIPE.
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                outFd = ends[1];
            }
            break;
        }
    }
    const int errFd = ::open(setup.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed step of the setup ends the child with 126, and a failed exec with 127. The parent
    // gets no other word of it: both look like exit codes of the program.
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
    // An ignored signal stays ignored across exec. Without these resets the program would inherit
    // SIGPIPE as Sandbox::start() leaves it in the test process, and would not die as it does when
    // started normally.
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGINT, setup.interruptIgnored ? SIG_IGN : SIG_DFL);
    for (const std::string& variable : setup.environment) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c" and "A=" sets it to the empty
        // string. A value inherited from the test process is replaced.
        const std::size_t equals = variable.find('=');
        ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    if (setup.fileSizeLimit) {
        // Soft and hard limit are the same, so an unprivileged program cannot raise its own limit
        // again. A write past it raises SIGXFSZ, which has its default action by now.
        const rlimit limit{static_cast<rlim_t>(*setup.fileSizeLimit),
                           static_cast<rlim_t>(*setup.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(126);
        }
    }
    if (setup.user) {
        // The order matters: setgroups and setgid need privileges that setuid gives up, so the
        // user must change last.
        if (::setgroups(setup.groups.size(), setup.groups.data()) != 0 ||
            ::setgid(*setup.user) != 0 || ::setuid(*setup.user) != 0) {
            ::_exit(126);
        }
    }
    if (setup.addressSpaceLimit) {
        // Set as the last step before exec, so that none of the setup above has to run within a
        // small address space. Lowering a limit needs no privilege, so it works after the change
        // of user.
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
using testing_support::transferAll;

bool sendBytes(int fd, const void* data, std::size_t size) {
    return transferAll(fd, static_cast<const char*>(data), size, ::write);
}

bool receiveBytes(int fd, void* data, std::size_t size) {
    return transferAll(fd, static_cast<char*>(data), size, ::read);
}

// Sends the bytes as they lie in memory. That is enough because both ends are forks of one
// program, but the type must be the same on both sides; senders name it where the value's own type
// could differ, as with size().
template <typename Number>
bool sendNumber(int fd, Number value) {
    return sendBytes(fd, &value, sizeof value);
}

template <typename Number>
bool receiveNumber(int fd, Number& value) {
    return receiveBytes(fd, &value, sizeof value);
}

// Eight bytes of length, then the text: "data" takes 12 bytes in the pipe, and an empty string
// only the 8 of its length. Zero bytes within the text pass unharmed.
bool sendString(int fd, const std::string& text) {
    return sendNumber<std::uint64_t>(fd, text.size()) && sendBytes(fd, text.data(), text.size());
}

// When this fails, `text` may already be resized and only partly filled, so the caller must not
// use it.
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

    // The order and the types of the fields must match receive() exactly, since nothing in the
    // stream marks where one starts. After the first failure nothing more is sent.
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

    // False also when the other end has been closed, which is how the spawner learns that there
    // are no more runs. Every field is overwritten on success, so one Launch can be used for
    // request after request.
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

// Waits for child `pid` to end, riding out interruptions; false when it
// cannot be waited for.
bool reap(pid_t pid, int& waitStatus, std::int64_t& peakRssKiB) {
    rusage usage{};
    pid_t waited = 0;
    do {
        // wait4 gives the figures of this one child; getrusage for children would give the largest
        // peak of all those waited for so far.
        waited = ::wait4(pid, &waitStatus, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        return false;
    }
    // Linux counts ru_maxrss in KiB, so no conversion is needed.
    peakRssKiB = usage.ru_maxrss;
    return true;
}

// The spawner's loop: start each requested run, wait for it, and report
// its wait status and peak RSS. Ends when the test process goes away.
[[noreturn]] void serveLaunches(int requests, int replies) {
    for (Launch launch; launch.receive(requests);) {
        std::vector<char*> argv;
        for (std::string& word : launch.argv) {
            // The pointers lead into launch.argv and hold until the next receive(), by which time
            // the child has its own copy of the memory.
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::int32_t status = -1;
        // A peak still negative in the reply tells Spawner::run() that the program could not be
        // forked or waited for.
        std::int64_t peakRssKiB = -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(requests);
            ::close(replies);
            // Only what a Launch carries is filled in; the other fields keep their defaults.
            // Options that need them take the direct way, see needsDirectStart().
            ChildSetup setup;
            setup.work = launch.work;
            setup.in = launch.in;
            setup.out = launch.out;
            setup.err = launch.err;
            setup.umask = static_cast<mode_t>(launch.umask);
            setup.fileSizeLimit = launch.fileSizeLimit;
            startProgram(setup, argv.data());
        }
        if (int waitStatus = 0; pid > 0 && reap(pid, waitStatus, peakRssKiB)) {
            status = waitStatus;
        }
        // A reply goes out even when the fork failed, since the test process is blocked reading
        // one for each request.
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
    // If a pipe or the fork fails, both descriptors stay -1 and each later run() returns false, so
    // the failure shows in the test that wants a run and not during static initialisation.
    Spawner() {
        int toSpawner[2];
        int fromSpawner[2];
        // Close-on-exec keeps these ends out of the programs under test. One that held the write
        // end of the requests would keep the spawner from seeing the end of its input.
        if (::pipe2(toSpawner, O_CLOEXEC) != 0 || ::pipe2(fromSpawner, O_CLOEXEC) != 0) {
            return;
        }
        // Empties the stdio buffers, so that the child does not start with a copy of output not
        // yet written.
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
            // Does not return, so the child never reaches the parent's lines below.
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
        // Reads the status first, then the peak, as serveLaunches() sends them. Replies carry no
        // number of their run, so each must be read before the next request is sent; the results
        // are set only on success.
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
    // Built at the first call, so a use from another static initialiser would find it ready too.
    static Spawner instance;
    return instance;
}

// Started during static initialisation, while the test process is small.
[[maybe_unused]] const Spawner& kStartedEarly = spawner();

}  // namespace

bool RunResult::exited() const { return WIFEXITED(waitStatus); }

// -1 lies outside the range of exit codes, 0 to 255, so a run killed by a signal cannot pass for
// one that exited.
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

namespace {

// True when `options` ask for more than the spawner can set up.
bool needsDirectStart(const RunOptions& options) {
    // These are the options a Launch has no field for. `groups` need not be tested, as it has no
    // effect without `user`; the umask and the file size limit work either way. A direct start
    // costs the exact memory figure, for the reason given at Spawner.
    return options.addressSpaceLimit || options.user || options.output != StandardOutput::kFile ||
           !options.environment.empty() || options.interruptIgnored;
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
    setup.groups = options.groups;
    setup.output = options.output;
    setup.environment = options.environment;
    setup.interruptIgnored = options.interruptIgnored;
    return setup;
}

// The launcher comes first and so becomes the program executed: with "tool -q" and the argument
// "x" the words are tool, -q, the address book's path, x.
std::vector<std::string> programWords(const RunOptions& options) {
    std::vector<std::string> words = launcherWords();
    words.emplace_back(ADDRESSBOOK_PATH);
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    return words;
}

// Forks the program from the test process itself; its pid.
pid_t forkProgram(const ChildSetup& setup, const RunOptions& options) {
    // `argv` points into these strings, so they have to live until the fork; the child then uses
    // its own copy of them.
    std::vector<std::string> words = programWords(options);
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

// `peakRssKiB` may be null when only the end of the child matters, as in the destructor of
// Running.
int waitFor(pid_t pid, long* peakRssKiB) {
    int waitStatus = 0;
    std::int64_t peak = 0;
    if (!reap(pid, waitStatus, peak)) {
        fail("wait4");
    }
    if (peakRssKiB != nullptr) {
        *peakRssKiB = static_cast<long>(peak);
    }
    return waitStatus;
}

}  // namespace

// Does nothing unless another user is asked for. The wider rights stay for later runs in the same
// sandbox.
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
    // Taken before the program starts, since collect() needs the state from before the run to
    // compare with.
    const std::optional<FileMark> dataBefore = markOf(dataPath());

    RunResult result;
    if (needsDirectStart(options)) {
        const pid_t pid = forkProgram(setupFor(work_, in, out, err, options), options);
        result.waitStatus = waitFor(pid, &result.peakRssKiB);
    } else {
        Launch launch{work_,
                      in,
                      out,
                      err,
                      static_cast<std::uint32_t>(options.umask),
                      options.fileSizeLimit ? std::optional<std::uint64_t>(*options.fileSizeLimit)
                                            : std::nullopt,
                      programWords(options)};
        // False here means the spawner's pipes failed or it could not start or await a child; a
        // program that ends badly is reported through waitStatus instead.
        if (!spawner().run(launch, result.waitStatus, result.peakRssKiB)) {
            throw std::runtime_error("could not start the program: the spawner has gone");
        }
    }
    ::unlink(in.c_str());
    collect(out, err, dataBefore, result);
    return result;
}

std::unique_ptr<Running> Sandbox::start(std::string_view input, const RunOptions& options) {
    // A test that writes to a program which has ended must see an error,
    // not be killed by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    prepareFor(options);
    // Each start gets files of its own, stdout-1, then stdout-2, so programs running at the same
    // time in one sandbox do not mix their output.
    const std::string tag = std::to_string(++started_);
    const std::string out = root_ + "/stdout-" + tag;
    const std::string err = root_ + "/stderr-" + tag;
    int ends[2];
    // Without close-on-exec the program would itself hold the write end of its input, and
    // closeInput() would never give it an end of file. The copy that dup2 makes on descriptor 0
    // does not have the flag, so that one survives exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    ChildSetup setup = setupFor(work_, "", out, err, options);
    setup.inFd = ends[0];
    const std::optional<FileMark> dataBefore = markOf(dataPath());
    const pid_t pid = forkProgram(setup, options);
    ::close(ends[0]);
    // From here on the Running owns the child and the write end: its destructor ends the one and
    // closes the other.
    auto running = std::unique_ptr<Running>(new Running(*this, pid, ends[1], out, err));
    running->dataBefore_ = dataBefore;
    // Can block: input beyond what the pipe holds waits until the program reads some of it.
    running->type(input);
    return running;
}

Running::~Running() {
    // A positive pid_ means the child has not been waited for yet. After the kill it is reaped, so
    // that no zombie stays behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, nullptr);
    }
    closeInput();
}

void Running::type(std::string_view bytes) {
    while (!bytes.empty() && input_ >= 0) {
        // A write may take only part of the bytes; the loop drops that part and goes on with the
        // rest.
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

// Gives the program its end of input. Setting -1 makes a second call harmless, which happens when
// the destructor follows finish().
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
        // The file may not exist yet, as the child creates it only after the fork; that counts as
        // no output so far.
        seen = readFile(out_).value_or("");
        if (seen == expected) {
            return testing::AssertionSuccess();
        }
        // Output only grows, so once it is longer than expected it can no longer become equal, and
        // waiting on would be useless.
        if (seen.size() > expected.size()) {
            break;
        }
        int status = 0;
        // This reaps the child when it has ended, so pid_ must be cleared: its number may be
        // reused, and a later kill or wait would hit the wrong process.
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

testing::AssertionResult Running::awaitInputRead() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Either end of a pipe tells how many bytes it holds unread.
        int unread = 0;
        // Fails after closeInput() too, since input_ is -1 then.
        if (input_ < 0 || ::ioctl(input_, FIONREAD, &unread) != 0) {
            return testing::AssertionFailure() << "the program's input is not an open pipe";
        }
        // Tested before the program's end, so a program that read everything and then ended counts
        // as a success. It shows that the bytes were taken from the pipe, not that they have been
        // acted on.
        if (unread == 0) {
            return testing::AssertionSuccess();
        }
        if (int status = 0; pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return testing::AssertionFailure() << "the program ended with status " << status
                                               << " and " << unread << " bytes unread";
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return testing::AssertionFailure() << unread << " bytes typed were never read";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Running::output() const { return readFile(out_).value_or(""); }

void Running::signal(int number) {
    // The guard is vital: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

// Leaves the child to be reaped by finish() or the destructor.
void Running::kill() { signal(SIGKILL); }

RunResult Running::finish() {
    // Must come before the wait: a program still reading its input would otherwise never end, and
    // neither would waitFor().
    closeInput();
    RunResult result;
    // Skipped when one of the await functions has already reaped the child; the status and peak in
    // the result then keep their initial values.
    if (pid_ > 0) {
        result.waitStatus = waitFor(pid_, &result.peakRssKiB);
        pid_ = -1;
    }
    sandbox_.collect(out_, err_, dataBefore_, result);
    return result;
}

bool underLauncher() { return !launcherWords().empty(); }

}  // namespace e2e
