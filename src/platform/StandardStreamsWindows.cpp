#include <fcntl.h>

#include "platform/Signals.h"
#include "platform/SignalsWindows.h"
#include "platform/StandardStreams.h"
#include "platform/SystemWindows.h"

namespace addressbook {
namespace {
constexpr char kCtrlZ = '\x1a';
constexpr DWORD kBlockSize = 1U << 16U;

// Standard input as the program reads it: the CR of each CR LF dropped, and a
// Ctrl-Z at a line's start the end, as is the console's custom. Kept across
// reads, as a pair can fall on both sides of one.
struct InputText {
    // The program's text for the next raw block; `block` empty at the end.
    std::string convert(const std::string& block) {
        std::string text;
        text.reserve(block.size() + 1);
        ended = block.empty();
        for (const char c : block) {
            if (pendingCr && c != '\n') {
                text += '\r';
                atLineStart = false;
            }
            pendingCr = c == '\r';
            if (pendingCr) {
                continue;
            }
            if (c == kCtrlZ && atLineStart) {
                ended = true;
                break;
            }
            text += c;
            atLineStart = c == '\n';
        }
        if (ended && pendingCr) {
            text += '\r';  // a lone CR at the very end
        }
        return text;
    }

    bool pendingCr = false;  // the last byte read was a CR, not yet passed on
    bool atLineStart = true;
    bool ended = false;
};

// Reads standard input on a thread of its own, a block when asked, so that
// the main thread waits for input and a termination request together: wine
// cannot cancel a blocking read from a pipe.
class BlockReader {
public:
    // The next raw block, empty at the end of the input; false when a
    // termination request came first (the block asked for stays due).
    bool next(std::string& block) {
        if (!started_) {
            started_ = true;
            wanted_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
            ready_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (wanted_ == nullptr || ready_ == nullptr ||
                ::CreateThread(nullptr, 0, run, this, 0, nullptr) == nullptr) {
                block.clear();  // no reader: the input ends here
                return true;
            }
        }
        if (!asked_) {
            asked_ = true;
            ::SetEvent(wanted_);
        }
        const HANDLE waits[2] = {ready_, terminationEvent()};
        const DWORD count = waits[1] != nullptr ? 2 : 1;
        if (::WaitForMultipleObjects(count, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            return false;
        }
        asked_ = false;
        block.assign(block_, got_);
        return true;
    }

private:
    static DWORD WINAPI run(void* self) {
        auto& reader = *static_cast<BlockReader*>(self);
        const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
        for (;;) {
            ::WaitForSingleObject(reader.wanted_, INFINITE);
            DWORD got = 0;
            if (::ReadFile(in, reader.block_, kBlockSize, &got, nullptr) == 0) {
                got = 0;  // the end, a closed pipe and a failed read alike
            }
            reader.got_ = got;
            ::SetEvent(reader.ready_);
            if (got == 0) {
                return 0;
            }
        }
    }

    bool started_ = false;
    bool asked_ = false;
    HANDLE wanted_ = nullptr;
    HANDLE ready_ = nullptr;
    // Written between `wanted_` and `ready_`. A plain array, as a read still
    // pending at exit must not write into memory that exit has freed.
    char block_[kBlockSize];
    DWORD got_ = 0;
};

InputText inputText;
BlockReader reader;
std::string waiting;  // converted input not yet handed out

// Not _isatty, which counts NUL as a terminal: only a console has a mode.
bool isConsole(DWORD stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}
}  // namespace

void guardStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (const intptr_t handle = ::_get_osfhandle(stream); handle == -1 || handle == -2) {
            // Read-only NUL: a read finds the end, a write fails.
            const int nul = ::_open("NUL", _O_RDONLY | _O_BINARY);
            if (nul >= 0 && nul != stream) {
                ::_dup2(nul, stream);
                ::_close(nul);
            }
        }
    }
}

InputEvent readStandardInput(char* data, std::size_t size, std::size_t& got) {
    for (;;) {
        if (terminationRequested()) {
            return InputEvent::kTerminated;
        }
        if (!waiting.empty()) {
            got = waiting.copy(data, size);
            waiting.erase(0, got);
            return InputEvent::kData;
        }
        if (inputText.ended) {
            return InputEvent::kEnd;
        }
        std::string block;
        if (!reader.next(block)) {
            return InputEvent::kTerminated;
        }
        waiting = inputText.convert(block);
    }
}

Status writeStandardOutput(const char* data, std::size_t size) {
    return writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), data, size);
}

bool standardInputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }
bool standardOutputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }
bool standardErrorIsTerminal() { return isConsole(STD_ERROR_HANDLE); }
}  // namespace addressbook
