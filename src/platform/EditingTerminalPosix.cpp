#include "platform/EditingTerminalPosix.h"

#include <fcntl.h>
#include <termios.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/EditingTerminal.h"
#include "platform/Signals.h"
#include "platform/SystemPosix.h"

namespace addressbook {
namespace {
// The modes before the question (signal handlers read them too), and at a Ctrl-Z.
termios beforeEditing{};
volatile std::sig_atomic_t haveBeforeEditing = 0;
termios whileEditing{};
bool haveWhileEditing = false;
std::FILE* editorStream = nullptr;
// Ctrl-Z and quit are taken over only when not ignored, as a shell without
// job control starts a program with them.
bool stopTaken = false;
bool quitTaken = false;

volatile std::sig_atomic_t stopNoted = 0;
volatile std::sig_atomic_t continueNoted = 0;
volatile std::sig_atomic_t resizeNoted = 0;
const sigset_t kTerminalSignals = signalSet({SIGTSTP, SIGCONT, SIGWINCH});

extern "C" void noteStop(int /*signal*/) { stopNoted = 1; }
extern "C" void noteContinue(int /*signal*/) { continueNoted = 1; }
extern "C" void noteResize(int /*signal*/) { resizeNoted = 1; }

extern "C" void quitWithTerminalModes(int signal) {
    restoreTerminalModesForExit();
    // Reset and unblocked (SA_RESETHAND, SA_NODEFER): this ends the program as it would have.
    (void)raise(signal);
}

void clearNotes() {
    stopNoted = 0;
    continueNoted = 0;
    resizeNoted = 0;
}

// By the default action, so that the shell reports the job stopped by Ctrl-Z.
void stopProcess() {
    setHandler(SIGTSTP, SIG_DFL);
    const sigset_t stop = signalSet({SIGTSTP});
    (void)raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the stop happens here
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    setHandler(SIGTSTP, noteStop);
    // The continue that ended the stop is the caller's to act on, now.
    (void)takePending(signalSet({SIGCONT}));
    continueNoted = 0;
}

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

bool terminalChangeNoted() { return stopNoted != 0 || continueNoted != 0 || resizeNoted != 0; }

void restoreTerminalModesForExit() {
    if (haveBeforeEditing != 0 && inForeground()) {
        (void)::tcsetattr(STDIN_FILENO, TCSANOW, &beforeEditing);
    }
}

EditedQuestion::EditedQuestion() {
    haveBeforeEditing = ::tcgetattr(STDIN_FILENO, &beforeEditing) == 0 ? 1 : 0;
    haveWhileEditing = false;
    sigprocmask(SIG_BLOCK, &kTerminalSignals, nullptr);
    stopTaken = !isIgnored(SIGTSTP);
    quitTaken = !isIgnored(SIGQUIT);
    if (stopTaken) {
        setHandler(SIGTSTP, noteStop);
    }
    if (quitTaken) {
        setHandler(SIGQUIT, quitWithTerminalModes, SA_RESETHAND | SA_NODEFER);
    }
    setHandler(SIGCONT, noteContinue);
    setHandler(SIGWINCH, noteResize);
}

EditedQuestion::~EditedQuestion() {
    for (const int each : {SIGCONT, SIGWINCH}) {
        setHandler(each, SIG_DFL);
    }
    if (stopTaken) {
        setHandler(SIGTSTP, SIG_DFL);
    }
    if (quitTaken) {
        setHandler(SIGQUIT, SIG_DFL);
    }
    clearNotes();
    // A Ctrl-Z still pending takes its default action now, in the terminal's own modes.
    sigprocmask(SIG_UNBLOCK, &kTerminalSignals, nullptr);
    haveBeforeEditing = 0;
}

TerminalChange takeTerminalChange() {
    const bool stop = stopNoted != 0;
    const bool continued = stop || continueNoted != 0;
    const bool resized = resizeNoted != 0;
    clearNotes();
    if (stop) {
        haveWhileEditing = inForeground() && ::tcgetattr(STDIN_FILENO, &whileEditing) == 0;
        restoreTerminalModesForExit();
        stopProcess();
    }
    const bool redraw = continued && inForeground();
    if (redraw && haveWhileEditing) {
        (void)::tcsetattr(STDIN_FILENO, TCSANOW, &whileEditing);
    }
    using enum TerminalChange;
    return resized ? kResize : (redraw ? kRedraw : kNone);
}

bool stopUntilForeground() {
    if (inForeground() || !stopsForTerminal()) {
        return false;
    }
    // As a background read would: the shell reports the job waiting for the terminal.
    (void)::kill(0, SIGTTIN);
    return true;
}

bool awaitTerminalForeground() {
    while (!terminationRequested()) {
        if (!stopUntilForeground()) {
            return inForeground();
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
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : names) {
        if (const char* value = std::getenv(name)) {
            saved.emplace_back(name, value);
        }
        (void)::unsetenv(name);
    }
    run();
    for (const auto& [name, value] : saved) {
        if (::setenv(name, value.c_str(), 1) != 0) {
            return errnoStatus(errno);
        }
    }
    return {};
}
}  // namespace addressbook
