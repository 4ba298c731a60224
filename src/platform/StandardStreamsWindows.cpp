#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/ErrorWindows.h"
#include "platform/Signals.h"
#include "platform/SignalsWindows.h"
#include "platform/StandardStreams.h"

namespace {

constexpr char kCtrlZ = '\x1a';

// Standard input as the program reads it: the CR of each CR LF dropped,
// and a Ctrl-Z at the start of a line the end of the input, as the
// console's own convention has it. Kept across reads, since a pair can
// fall on both sides of one.
struct InputText {
    bool pendingCr = false;  // the last byte read was a CR, not yet passed on
    bool atLineStart = true;
    bool ended = false;
};

InputText input;

bool isMissing(int stream) {
    const intptr_t handle = ::_get_osfhandle(stream);
    return handle == -1 || handle == -2;
}

// Turns the raw bytes [data, data + got) into the program's text, in place;
// returns how many bytes of it there are. `data` has room for one byte
// more than `got` when a CR is pending from the previous read.
std::size_t toProgramText(char* data, std::size_t got) {
    std::string text;
    text.reserve(got + 1);
    for (std::size_t i = 0; i < got && !input.ended; ++i) {
        const char c = data[i];
        if (input.pendingCr) {
            input.pendingCr = false;
            if (c != '\n') {
                text += '\r';
                input.atLineStart = false;
            }
        }
        if (c == '\r') {
            input.pendingCr = true;
            continue;
        }
        if (c == kCtrlZ && input.atLineStart) {
            input.ended = true;
            break;
        }
        text += c;
        input.atLineStart = c == '\n';
    }
    text.copy(data, text.size());
    return text.size();
}

}  // namespace

void guardStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (isMissing(stream)) {
            // Read-only NUL: a read finds the end, a write fails.
            const int nul = ::_open("NUL", _O_RDONLY | _O_BINARY);
            if (nul >= 0 && nul != stream) {
                ::_dup2(nul, stream);
                ::_close(nul);
            }
        }
    }
}

std::ptrdiff_t readStandardInput(char* data, std::size_t size) {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (terminationRequested()) {
            return kEndedBySignal;
        }
        if (input.ended) {
            return 0;
        }
        // Room for a CR held back from the last read.
        const std::size_t room = size > 1 ? size - 1 : size;
        const DWORD wanted = static_cast<DWORD>(room < (1U << 30U) ? room : (1U << 30U));
        DWORD got = 0;
        beginInterruptibleRead();
        const BOOL ok = ::ReadFile(in, data, wanted, &got, nullptr);
        endInterruptibleRead();
        if (terminationRequested()) {
            return kEndedBySignal;
        }
        if (ok == 0 || got == 0) {
            // The end of the input, a closed pipe or a failed read alike.
            input.ended = true;
            if (input.pendingCr) {
                input.pendingCr = false;
                data[0] = '\r';
                return 1;
            }
            return 0;
        }
        const std::size_t text = toProgramText(data, got);
        if (text > 0) {
            return static_cast<std::ptrdiff_t>(text);
        }
    }
}

Status writeStandardOutput(const char* data, std::size_t size) {
    // Each line end as the platform's text convention writes it: CR LF.
    std::string text;
    text.reserve(size + size / 16);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            text += '\r';
        }
        text += data[i];
    }
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(left < (1U << 30U) ? left : (1U << 30U));
        DWORD written = 0;
        if (::WriteFile(out, at, chunk, &written, nullptr) == 0) {
            return lastErrorStatus();
        }
        at += written;
        left -= written;
    }
    return {};
}
