// io_floor INPUT OUTPUT
//
// The I/O floor of a whole address-book session over INPUT: reads the file
// line by line, and writes the same bytes once to OUTPUT (a new file, as the
// save writes the data file) and twice to /dev/null (as the two full
// listings go to a discarded standard output), all in large blocks; then
// flushes OUTPUT to disk, as a safe save must. No parsing, no tree, no
// formatting: what is left of a session's cost once the book itself costs
// nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Hands the gathered block to the file and twice to /dev/null.
bool drain(std::string& block, int out, int null) {
    const bool ok = writeAll(out, block.data(), block.size()) &&
                    writeAll(null, block.data(), block.size()) &&
                    writeAll(null, block.data(), block.size());
    block.clear();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: io_floor INPUT OUTPUT\n", stderr);
        return EXIT_FAILURE;
    }
    std::vector<char> inBuffer(kBlockSize);
    std::ifstream in;
    in.rdbuf()->pubsetbuf(inBuffer.data(), static_cast<std::streamsize>(inBuffer.size()));
    in.open(argv[1], std::ios::in | std::ios::binary);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!in || out < 0 || null < 0) {
        std::perror("Error: io_floor: open");
        return EXIT_FAILURE;
    }

    std::string block;
    block.reserve(kBlockSize + 4096);
    std::string line;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        block.append(line).push_back('\n');
        if (block.size() >= kBlockSize) {
            ok = drain(block, out, null);
        }
    }
    ok = ok && drain(block, out, null) && !in.bad() && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ok = ::close(null) == 0 && ok;
    if (!ok) {
        std::perror("Error: io_floor: write");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
