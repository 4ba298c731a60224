#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoPosix.h"
#include "platform/Signals.h"
#include "platform/SignalsPosix.h"
#include "platform/StandardStreams.h"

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
    for (;;) {
        if (terminationRequested()) {
            return kEndedBySignal;
        }
        // The held signals can arrive only during this wait.
        const int ready = ::ppoll(&input, 1, nullptr, &waitingSignalMask());
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        if (takePendingTerminationRequest()) {
            return kEndedBySignal;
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
