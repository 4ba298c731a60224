#include "platform/SignalsPosix.h"

#include <algorithm>
#include <csignal>
#include <optional>
#include <string_view>

#include "platform/EditingTerminalPosix.h"
#include "platform/OutputBuffer.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"
#include "platform/SystemPosix.h"

namespace addressbook {
namespace {
volatile std::sig_atomic_t terminationTaken = 0;
volatile std::sig_atomic_t interruptTaken = 0;
volatile std::sig_atomic_t inputWaiting = 0;
volatile std::sig_atomic_t outputInterruptible = 0;
volatile std::sig_atomic_t outputCut = 0;
bool interruptsCancelQuestions = false;

// For the interrupt's handler, which may not allocate.
char lastWords[256];
std::size_t lastWordsSize = 0;

const sigset_t kTerminationSignals = signalSet({SIGHUP, SIGTERM});
const sigset_t kInterruptSignal = signalSet({SIGINT});

extern "C" void noteTermination(int /*signal*/) { terminationTaken = 1; }

extern "C" void onInterrupt(int /*signal*/) {
    if (inputWaiting != 0) {
        interruptTaken = 1;  // the wait returns, and the question is dropped
        return;
    }
    if (outputInterruptible != 0) {
        outputCut = 1;  // a write under way returns early, and the rest is dropped
        return;
    }
    restoreTerminalModesForExit();
    // Nothing more can be done about a standard error that fails.
    (void)!::write(STDERR_FILENO, lastWords, lastWordsSize);
    ::_exit(kInterruptedExitStatus);
}
}  // namespace

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void holdTerminationRequests() {
    // Blocked for good: taken only inside an InputWait's wait, or found pending.
    sigprocmask(SIG_BLOCK, &kTerminationSignals, nullptr);
    setHandler(SIGHUP, noteTermination);
    setHandler(SIGTERM, noteTermination);
}

bool terminationRequested() {
    if (terminationTaken == 0 && takePending(kTerminationSignals)) {
        terminationTaken = 1;
    }
    return terminationTaken != 0;
}

void catchInterrupts(std::string_view words, bool cancelsQuestions) {
    const std::size_t size = std::min(words.size(), sizeof lastWords - kLineEnd.size());
    std::memcpy(lastWords, words.data(), size);
    std::memcpy(lastWords + size, kLineEnd.data(), kLineEnd.size());
    lastWordsSize = size + kLineEnd.size();
    // Started with interrupts ignored (a background job of a shell without
    // job control), the program ignores them too, as its starter meant.
    if (isIgnored(SIGINT)) {
        return;
    }
    interruptsCancelQuestions = cancelsQuestions;
    setHandler(SIGINT, onInterrupt);
}

InterruptibleOutput::InterruptibleOutput() {
    outputCut = 0;
    outputInterruptible = interruptsCancelQuestions ? 1 : 0;
}

InterruptibleOutput::~InterruptibleOutput() {
    outputInterruptible = 0;
    outputCut = 0;
}

bool InterruptibleOutput::cut() const { return outputCut != 0; }

bool standardOutputInterruptible() { return outputInterruptible != 0; }
bool standardOutputCut() { return outputCut != 0; }

InterruptsHeld::InterruptsHeld() { sigprocmask(SIG_BLOCK, &kInterruptSignal, nullptr); }
// Unblocked, a pending interrupt is taken by its handler here.
InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_UNBLOCK, &kInterruptSignal, nullptr); }

void InterruptsHeld::forget() {
    std::signal(SIGINT, SIG_IGN);
    (void)takePending(kInterruptSignal);
}

InputWait::InputWait() {
    sigprocmask(SIG_BLOCK, interruptsCancelQuestions ? &kInterruptSignal : nullptr, &previousMask_);
    waitMask_ = previousMask_;
    for (const int each : {SIGHUP, SIGTERM, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) {
        sigdelset(&waitMask_, each);
    }
    inputWaiting = interruptsCancelQuestions ? 1 : 0;
}

InputWait::~InputWait() {
    inputWaiting = 0;
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

std::optional<InputEvent> InputWait::takeSignal() const {
    if (terminationRequested()) {
        return InputEvent::kTerminated;
    }
    if (interruptsCancelQuestions && (interruptTaken != 0 || takePending(kInterruptSignal))) {
        interruptTaken = 0;
        return InputEvent::kInterrupted;
    }
    if (terminalChangeNoted()) {
        return InputEvent::kTerminalChanged;
    }
    return std::nullopt;
}
}  // namespace addressbook
