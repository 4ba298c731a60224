#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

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

std::ptrdiff_t readStandardInput(char* data, std::size_t size) {
    // Not std::cin: the C++ library retries a read a signal interrupts.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const InputWait wait;
    for (;;) {
        if (const std::ptrdiff_t ended = wait.takeSignal(); ended != 0) {
            return ended;
        }
        const int ready = ::ppoll(&input, 1, nullptr, wait.mask());
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        if (const std::ptrdiff_t ended = wait.takeSignal(); ended != 0) {
            return ended;
        }
        // Stopped inside a background read, the program would read again on
        // continuing, past the checks above: it stops here instead.
        if (stopUntilForeground()) {
            continue;
        }
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR && errno != EAGAIN) {
            return 0;
        }
    }
}

Status writeStandardOutput(const char* data, std::size_t size) {
    return writeAll(STDOUT_FILENO, data, size);
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
}  // namespace addressbook
