#include "platform/SignalsWindows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/OutputBuffer.h"
#include "platform/Signals.h"
#include "platform/SystemWindows.h"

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

// On a thread the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (!interruptsCaught) {
            return FALSE;  // the default handler ends the process at once
        }
        if (!interruptsIgnored) {
            if (interruptsHeld == 0) {
                endInterrupted();
            }
            interruptPending = true;
        }
        return TRUE;
    }
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
        return FALSE;
    }
    requested = true;
    ::SetEvent(requestEvent);
    // Returning would let the system end the process now; the main thread
    // saves and leaves instead, in the few seconds the system allows.
    for (;;) {
        ::Sleep(INFINITE);
    }
}
}  // namespace

void ignoreFileSizeSignal() {}
void ignoreBrokenPipe() {}

void holdTerminationRequests() {
    requestEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool terminationRequested() { return requested; }
HANDLE terminationEvent() { return requestEvent; }

// An interrupt never cancels a question here: the console edits the line.
void catchInterrupts(std::string_view words, bool /*cancelsQuestions*/) {
    const std::size_t size = std::min(words.size(), sizeof lastWords - kLineEnd.size());
    std::memcpy(lastWords, words.data(), size);
    std::memcpy(lastWords + size, kLineEnd.data(), kLineEnd.size());
    lastWordsSize = static_cast<DWORD>(size + kLineEnd.size());
    interruptsCaught = true;
}

// An interrupt ends the process here during a listing as at any other time:
// with the console editing its own lines, nothing else is cancelled either.
InterruptibleOutput::InterruptibleOutput() = default;
InterruptibleOutput::~InterruptibleOutput() = default;
bool InterruptibleOutput::cut() const { return false; }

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
