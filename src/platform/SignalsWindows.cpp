#include "platform/SignalsWindows.h"

#include <windows.h>

#include <atomic>

#include "platform/Signals.h"

namespace {

std::atomic<bool> requested{false};
HANDLE requestEvent = nullptr;

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
        // Ctrl-C and Ctrl-Break: the default handler ends the process at
        // once, without saving.
        return FALSE;
    }
    requested = true;
    ::SetEvent(requestEvent);
    // Returning would let the system end the process now; instead the main
    // thread saves and leaves, which ends this thread too (the system
    // allows a few seconds for that).
    for (;;) {
        ::Sleep(INFINITE);
    }
}

}  // namespace

// Windows has no file-size limit signal: an over-large write simply fails.
void ignoreFileSizeSignal() {}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void ignoreBrokenPipe() {}

void holdTerminationRequests() {
    requestEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool terminationRequested() { return requested; }

void* terminationEvent() { return requestEvent; }
