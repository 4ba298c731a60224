#include "platform/SignalsWindows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/OutputBuffer.h"
#include "platform/Signals.h"

namespace addressbook {
namespace {

std::atomic<bool> requested{false};
HANDLE requestEvent = nullptr;
bool interruptsCaught = false;
std::atomic<int> interruptsHeld{0};
std::atomic<bool> interruptPending{false};
std::atomic<bool> interruptsIgnored{false};
char lastWords[256];
DWORD lastWordsSize = 0;

[[noreturn]] void endInterrupted() {
    DWORD written = 0;
    (void)::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), lastWords, lastWordsSize, &written,
                      nullptr);
    ::ExitProcess(kInterruptedExitStatus);
}

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (!interruptsCaught) {
            return FALSE;  // the default handler ends the process at once
        }
        if (interruptsIgnored) {
            return TRUE;
        }
        if (interruptsHeld > 0) {
            interruptPending = true;
            return TRUE;
        }
        endInterrupted();
    }
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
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

// The console edits its own lines, so an interrupt never cancels a
// question here: it ends the session.
void catchInterrupts(std::string_view words, bool /*cancelsQuestions*/) {
    const std::size_t size = std::min(words.size(), sizeof lastWords - kLineEnd.size());
    std::memcpy(lastWords, words.data(), size);
    std::memcpy(lastWords + size, kLineEnd.data(), kLineEnd.size());
    lastWordsSize = static_cast<DWORD>(size + kLineEnd.size());
    interruptsCaught = true;
}

InterruptsHeld::InterruptsHeld() { ++interruptsHeld; }

InterruptsHeld::~InterruptsHeld() {
    if (--interruptsHeld == 0 && interruptPending) {
        endInterrupted();
    }
}

void InterruptsHeld::forget() {
    interruptPending = false;
    interruptsIgnored = true;
}
}  // namespace addressbook
