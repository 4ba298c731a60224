#include "platform/SignalsPosix.h"

#include <csignal>

#include "platform/Signals.h"

namespace {

volatile std::sig_atomic_t requested = 0;
sigset_t waitingMask;
sigset_t heldSignals;

extern "C" void noteTerminationRequest(int /*signal*/) { requested = 1; }

}  // namespace

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void holdTerminationRequests() {
    // Blocked for the whole run, they are taken only inside the ppoll of
    // readStandardInput(), which waits with waitingMask.
    sigemptyset(&heldSignals);
    sigaddset(&heldSignals, SIGHUP);
    sigaddset(&heldSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &heldSignals, &waitingMask);
    sigdelset(&waitingMask, SIGHUP);
    sigdelset(&waitingMask, SIGTERM);

    struct sigaction action {};
    action.sa_handler = noteTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested() { return requested != 0; }

const sigset_t& waitingSignalMask() { return waitingMask; }

bool takePendingTerminationRequest() {
    if (requested == 0) {
        const timespec noWait{0, 0};
        if (sigtimedwait(&heldSignals, nullptr, &noWait) > 0) {
            requested = 1;
        }
    }
    return requested != 0;
}
