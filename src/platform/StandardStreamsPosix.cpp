#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoPosix.h"
#include "platform/SignalsPosix.h"
#include "platform/StandardStreams.h"

namespace addressbook {
void guardStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // Open for reading only, /dev/null gives the end to a read and
            // EBADF to a write. open takes the lowest free number: `stream`.
            (void)::open("/dev/null", O_RDONLY);
        }
    }
}

std::ptrdiff_t readStandardInput(char* data, std::size_t size) {
    // std::cin cannot serve here: a read interrupted by a signal is simply
    // retried by the C++ library, so the request would never be seen.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const InputWait wait;
    for (;;) {
        if (const std::ptrdiff_t ended = wait.takeSignal(); ended != 0) {
            return ended;
        }
        // The signals that end the wait can arrive only during it.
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
        // Stopped by a background read, the program would read again inside
        // the kernel on continuing, where a held termination request is
        // never taken: the stop comes here, and then the checks above.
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
}  // namespace addressbook
