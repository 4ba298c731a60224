#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <optional>

#include "platform/EditingTerminalPosix.h"
#include "platform/SignalsPosix.h"
#include "platform/StandardStreams.h"
#include "platform/SystemPosix.h"

namespace addressbook {
void guardStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // open takes the lowest free number: `stream`.
            (void)::open("/dev/null", O_RDONLY);
        }
    }
}

InputEvent readStandardInput(char* data, std::size_t size, std::size_t& got) {
    // Not std::cin: the C++ library retries a read a signal interrupts.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const InputWait wait;
    for (;;) {
        if (const std::optional<InputEvent> signal = wait.takeSignal()) {
            return *signal;
        }
        const int ready = ::ppoll(&input, 1, nullptr, wait.mask());
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return InputEvent::kEnd;
        }
        if (const std::optional<InputEvent> signal = wait.takeSignal()) {
            return *signal;
        }
        // Stopped inside a background read, the program would read again on
        // continuing, past the checks above: it stops here instead.
        if (stopUntilForeground()) {
            continue;
        }
        const ssize_t read = ::read(STDIN_FILENO, data, size);
        if (read > 0) {
            got = static_cast<std::size_t>(read);
            return InputEvent::kData;
        }
        if (read == 0 || (errno != EINTR && errno != EAGAIN)) {
            return InputEvent::kEnd;
        }
    }
}

Status writeStandardOutput(const char* data, std::size_t size) {
    if (!standardOutputInterruptible()) {
        return writeAll(STDOUT_FILENO, data, size);
    }
    // In pieces: an interrupt during a write ends it early, but one just
    // before it would let the whole of it out. Not writeAll(), which would
    // write on after the interrupt's EINTR, blocked on a stopped terminal.
    constexpr std::size_t kPiece = 4096;
    while (size > 0 && !standardOutputCut()) {
        const ssize_t written = ::write(STDOUT_FILENO, data, std::min(size, kPiece));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errnoStatus(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
}  // namespace addressbook
