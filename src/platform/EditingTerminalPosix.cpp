#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/EditingTerminal.h"
#include "platform/Signals.h"
#include "platform/SignalsPosix.h"
#include "platform/SystemPosix.h"

namespace addressbook {
namespace {
// The modes before the question, read by signal handlers too, and those of
// the editing when Ctrl-Z stopped it.
termios beforeEditing{};
volatile std::sig_atomic_t haveBeforeEditing = 0;
termios whileEditing{};
bool haveWhileEditing = false;
std::FILE* editorStream = nullptr;

// A hung-up terminal counts as the foreground: what is done to it fails harmlessly.
bool inForeground() {
    const pid_t group = ::tcgetpgrp(STDIN_FILENO);
    return group < 0 || group == ::getpgrp();
}

bool stopsForTerminal() {
    struct sigaction current {};
    sigset_t blocked;
    return sigaction(SIGTTIN, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
           sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, SIGTTIN) == 0;
}
}  // namespace

void restoreTerminalModesForExit() {
    if (haveBeforeEditing != 0 && inForeground()) {
        (void)::tcsetattr(STDIN_FILENO, TCSANOW, &beforeEditing);
    }
}

EditedQuestion::EditedQuestion() {
    haveBeforeEditing = ::tcgetattr(STDIN_FILENO, &beforeEditing) == 0 ? 1 : 0;
    haveWhileEditing = false;
    catchTerminalSignals(true);
}

EditedQuestion::~EditedQuestion() {
    catchTerminalSignals(false);
    haveBeforeEditing = 0;
}

TerminalChange takeTerminalChange() {
    TerminalChange change = TerminalChange::kNone;
    TerminalSignals taken = takeTerminalSignals();
    if (taken.stop) {
        haveWhileEditing = inForeground() && ::tcgetattr(STDIN_FILENO, &whileEditing) == 0;
        restoreTerminalModesForExit();
        stopProcess();
        taken.continued = true;
    }
    if (taken.continued && inForeground()) {
        if (haveWhileEditing) {
            (void)::tcsetattr(STDIN_FILENO, TCSANOW, &whileEditing);
        }
        change = TerminalChange::kRedraw;
    }
    if (taken.resized) {
        change = TerminalChange::kResize;
    }
    return change;
}

bool stopUntilForeground() {
    if (inForeground() || !stopsForTerminal()) {
        return false;
    }
    // As a background read would be: the shell reports the job as waiting
    // for the terminal.
    (void)::kill(0, SIGTTIN);
    return true;
}

bool awaitTerminalForeground() {
    while (!terminationRequested()) {
        if (inForeground()) {
            return true;
        }
        if (!stopUntilForeground()) {
            return false;
        }
    }
    return false;
}

std::FILE* editorTerminalStream() {
    if (editorStream == nullptr) {
        const int copy = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        if (copy >= 0) {
            editorStream = ::fdopen(copy, "r");
            if (editorStream == nullptr) {
                (void)::close(copy);
            }
        }
    }
    return editorStream;
}

void detachEditorTerminalInBackground() {
    if (editorStream == nullptr || inForeground()) {
        return;
    }
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) {
        (void)::dup2(nowhere, ::fileno(editorStream));
        (void)::close(nowhere);
    }
}

Status runWithoutEnvironment(std::initializer_list<const char*> names,
                             const std::function<void()>& run) {
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
        (void)::unsetenv(name);
    }
    run();
    auto each = saved.begin();
    for (const char* name : names) {
        if (*each && ::setenv(name, (*each)->c_str(), 1) != 0) {
            return errnoStatus(errno);
        }
        ++each;
    }
    return {};
}
}  // namespace addressbook
