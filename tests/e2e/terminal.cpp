/*
 * Drives a program inside a private tmux server and reads back what it shows. Every tmux or stty
 * command runs as a child process through one helper that yields its output, or nothing on
 * failure. The constructor starts a detached session whose shell leaves terminal modes and exit
 * status in files beside the sandbox's work directory; the waits poll those files or the captured
 * screen until a condition holds or patience runs out. Sending keys or resizing first saves the
 * screen, so that a later wait for a last line can tell new output from old.
 */
#include "terminal.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a start under valgrind on a busy machine; the polls end
// as soon as the screen is right.
Clock::duration patience() {
    return underLauncher() ? std::chrono::seconds(240) : std::chrono::seconds(30);
}

constexpr auto kPoll = std::chrono::milliseconds(20);

// Runs `argv` with standard input from /dev/null and standard error
// discarded; its standard output when it exits with 0. The output goes
// through a file, not a pipe: the tmux server that a first command starts
// keeps the descriptors it was given open.
std::optional<std::string> capture(const std::vector<std::string>& argv) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        return std::nullopt;
    }
    // execvp wants mutable pointers and a null at the end. They point into argv's own strings,
    // which must stay alive and unchanged until the child has called it.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::fclose(out);
        return std::nullopt;
    }
    if (child == 0) {
        // A command that cannot be executed ends the child with 127, which the parent turns into
        // nullopt like any other failure. _exit keeps the child from flushing stdio buffers copied
        // from the parent.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(::fileno(out), 1);
        ::dup2(null, 2);
        ::unsetenv("TMUX");  // a test run from inside tmux still gets its own server
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; without the retry, status would
    // still be 0 and pass for success.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string text;
    // The child wrote through a duplicated descriptor that shares this file's offset, so reading
    // has to start over from the beginning.
    std::rewind(out);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
        text.append(buffer, got);
    }
    std::fclose(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// Blank lines are held back until a non-blank one follows, so inner ones survive and final ones
// vanish: "a  \n\nb\n\n\n" becomes "a\n\nb\n". A line of blanks only gives npos, and npos + 1 is
// 0, so the erase empties it.
std::string trimmedScreen(const std::string& raw) {
    std::istringstream in(raw);
    std::string text;
    std::string pendingBlankLines;
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.empty()) {
            pendingBlankLines += '\n';
            continue;
        }
        text += pendingBlankLines + line + '\n';
        pendingBlankLines.clear();
    }
    return text;
}

std::string launcherAndProgram() {
    std::string words;
    if (const char* launcher = std::getenv("ADDRESSBOOK_LAUNCHER")) {
        words = std::string(launcher) + " ";
    }
    return words + ADDRESSBOOK_PATH;
}

// Tests the condition before looking at the clock, so it is evaluated at least once, and once more
// after the last sleep even if the deadline passed meanwhile.
template <typename Ready>
bool poll(Ready&& ready) {
    const Clock::time_point until = Clock::now() + patience();
    while (!ready()) {
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

}  // namespace

Terminal::Terminal(const Sandbox& sandbox, const TerminalCommand& command)
    : files_(sandbox.outside()) {
    // A socket in the sandbox: a server of this terminal's own, whose
    // socket goes when the sandbox does.
    socket_ = files_ + "/tmux";
    // The shell records the modes it gives the program and gets back. Its
    // trap lets it outlive a Ctrl-C that ends the program; the program
    // itself starts with the signal's default action.
    if (command.interactive) {
        // The shell's own history stays out of the sandbox's home.
        const std::string shell = "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i";
        if (!tmux({"-f", "/dev/null", "-u", "new-session", "-d", "-s", "book", "-x", "120", "-y",
                   "40", "-c", sandbox.work(), shell})) {
            why_ = "tmux cannot start a session here (is tmux installed?)";
            return;
        }
        started_ = true;
        return;
    }
    // With asJob, control returns to the shell when the program stops; it saves the modes and then
    // runs fg, so the $? recorded below is fg's status.
    const std::string resume = command.asJob ? "; stty -g > " + files_ + "/modes-stopped; fg" : "";
    const std::string script = std::string(command.asJob ? "set -m; " : "") + "stty -g > " +
                               files_ + "/modes-before; trap : INT; " + command.before + " " +
                               launcherAndProgram() + " " + command.after + resume +
                               "; echo $? > " + files_ + "/status; stty -g > " + files_ +
                               "/modes-after";
    // The lone ";" separates two tmux commands within one call, so remain-on-exit is set right
    // behind the session's start and the screen of a quickly ending program can still be read.
    if (!tmux({"-f", "/dev/null", "-u", "new-session", "-d", "-s", "book", "-x", "120", "-y", "40",
               "-c", sandbox.work(), script, ";", "set-option", "-g", "remain-on-exit", "on"})) {
        why_ = "tmux cannot start a session here (is tmux installed?)";
        return;
    }
    started_ = true;
}

Terminal::~Terminal() {
    if (started_) {
        (void)tmux({"kill-server"});
    }
}

std::optional<std::string> Terminal::tmux(const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), words.begin(), words.end());
    return capture(argv);
}

std::string Terminal::format(std::string_view formatText) const {
    std::string out =
        tmux({"display-message", "-p", "-t", "book", std::string(formatText)}).value_or("");
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// The screen is saved before the keys go out; saved afterwards, it might already hold the response
// that waitForLastLine looks for. With -l, tmux sends a word such as "Enter" as letters, not as
// the key.
void Terminal::type(std::string_view text) {
    sinceKeys_ = screen();
    (void)tmux({"send-keys", "-t", "book", "-l", std::string(text)});
}

void Terminal::press(std::initializer_list<std::string_view> keys) {
    sinceKeys_ = screen();
    std::vector<std::string> words = {"send-keys", "-t", "book"};
    for (const std::string_view key : keys) {
        words.emplace_back(key);
    }
    (void)tmux(words);
}

std::string Terminal::screen() const {
    return trimmedScreen(tmux({"capture-pane", "-p", "-S", "-", "-t", "book"}).value_or(""));
}

// Without its final newline, the text after the last '\n' is the last line. On a single-line
// screen rfind gives npos, and npos + 1 is 0, so the whole text is returned.
std::string Terminal::lastLine() const {
    std::string text = screen();
    if (!text.empty()) {
        text.pop_back();
    }
    return text.substr(text.rfind('\n') + 1);
}

testing::AssertionResult Terminal::waitForLastLine(std::string_view line) {
    std::string now;
    const bool seen = poll([&] {
        now = screen();
        // An empty answer at "Option:" leads to "Option:" again; without this check the old prompt
        // would satisfy the wait before the program had reacted.
        if (now == sinceKeys_) {
            return false;
        }
        now.pop_back();
        return now.substr(now.rfind('\n') + 1) == line;
    });
    if (seen) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the last line never became \"" << line << "\"; the screen:\n"
           << shown(screen());
}

// Unlike waitForLastLine, this does not ask for a change since the last keys: text already on the
// screen or scrolled off it matches at once.
testing::AssertionResult Terminal::waitForText(std::string_view text) {
    if (poll([&] { return screen().find(text) != std::string::npos; })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the screen never showed \"" << escaped(text) << "\"; it holds:\n"
           << shown(screen());
}

std::optional<int> Terminal::waitForExit() {
    std::optional<std::string> status;
    // The shell writes the status, then the modes after: wait for both.
    poll([&] {
        status = readFile(files_ + "/status");
        return status && !status->empty() && !modesAfter().empty();
    });
    // The redirection creates the file before echo fills it, so an empty one means no status yet.
    // If only the modes are late, the status is still returned after the timeout.
    if (!status || status->empty()) {
        return std::nullopt;
    }
    return std::atoi(status->c_str());
}

std::string Terminal::program() { return launcherAndProgram(); }

void Terminal::resize(int columns, int rows) {
    sinceKeys_ = screen();
    (void)tmux(
        {"resize-window", "-t", "book", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string Terminal::title() const { return format("#{pane_title}"); }

// Asks stty about the pane's own device in the same -g form the shell records, final newline
// included, so the strings can be compared directly.
std::string Terminal::modesNow() const {
    return capture({"stty", "-g", "-F", format("#{pane_tty}")}).value_or("");
}

testing::AssertionResult Terminal::waitForModes(const std::string& modes) {
    if (poll([&] { return modesNow() == modes; })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the terminal's modes stayed " << modesNow() << ", not " << modes;
}

std::string Terminal::modesBefore() const {
    return readFile(files_ + "/modes-before").value_or("");
}

std::string Terminal::waitForStoppedModes() const {
    std::string modes;
    poll([&] {
        modes = readFile(files_ + "/modes-stopped").value_or("");
        return !modes.empty();
    });
    return modes;
}

std::string Terminal::modesAfter() const { return readFile(files_ + "/modes-after").value_or(""); }

// Takes the first child listed for the pane's shell; under a launcher that is the launcher's
// process. If the list is empty or cannot be opened, pid remains 0.
int Terminal::programPid() const {
    const std::string shell = format("#{pane_pid}");
    // Read as a stream: /proc files tell no size.
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

std::string shown(const std::string& screen) {
    std::string text;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        text += "| " + escaped(line) + "\n";
    }
    return text;
}

}  // namespace e2e
