// first_prompt PROGRAM [ARG...]
//
// Runs PROGRAM in the current directory with this process's standard input,
// reads its standard output through a pipe, and prints to standard output
// the seconds from just before the program is started to the moment the
// first "Option: " arrives: how long a user waits for the menu. The rest of
// the output is read and dropped; the exit status is the program's.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kPrompt = "Option: ";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: first_prompt PROGRAM [ARG...]\n", stderr);
        return EXIT_FAILURE;
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("Error: first_prompt: pipe");
        return EXIT_FAILURE;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("Error: first_prompt: fork");
        return EXIT_FAILURE;
    }
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execvp(argv[1], argv + 1);
        std::perror("Error: first_prompt: exec");
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);

    // Only the last few bytes matter for spotting the prompt across reads.
    std::string tail;
    double seconds = -1;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (seconds < 0) {
            tail.append(block, static_cast<std::size_t>(got));
            if (tail.find(kPrompt) != std::string::npos) {
                const std::chrono::duration<double> waited =
                    std::chrono::steady_clock::now() - start;
                seconds = waited.count();
            } else if (tail.size() > kPrompt.size()) {
                tail.erase(0, tail.size() - kPrompt.size());
            }
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (seconds < 0) {
        std::fputs("Error: first_prompt: no \"Option: \" prompt in the output\n", stderr);
        return EXIT_FAILURE;
    }
    if (std::printf("%.6f\n", seconds) < 0 || std::fflush(stdout) != 0) {
        return EXIT_FAILURE;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
}
