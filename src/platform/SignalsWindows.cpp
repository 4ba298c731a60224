#include "platform/SignalsWindows.h"

#include <windows.h>

#include <atomic>

#include "platform/Signals.h"

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> reading{false};
HANDLE mainThread = nullptr;

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
        // Ctrl-C and Ctrl-Break: the default handler ends the process at
        // once, without saving.
        return FALSE;
    }
    requested = true;
    // Returning would let the system end the process now; instead the main
    // thread saves and leaves, which ends this thread too. A read it has
    // started, or is about to start, is cancelled until it sees the request.
    for (;;) {
        if (reading && mainThread != nullptr) {
            ::CancelSynchronousIo(mainThread);
        }
        ::Sleep(10);
    }
}

}  // namespace

// Windows has no file-size limit signal: an over-large write simply fails.
void ignoreFileSizeSignal() {}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void ignoreBrokenPipe() {}

void holdTerminationRequests() {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                      &mainThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool terminationRequested() { return requested; }

void beginInterruptibleRead() { reading = true; }

void endInterruptibleRead() { reading = false; }
