// io_floor INPUT OUTPUT
//
// The I/O floor of a whole address-book session over INPUT: reads the file
// line by line and writes every line once to OUTPUT (a new file, as the save
// writes the data file) and twice to /dev/null (as the two full listings go
// to a discarded standard output). No parsing, no tree, no formatting: what
// is left of a session's cost once the book itself costs nothing.
//
// Plain std::getline and std::ofstream::write, each stream with a 1 MiB
// buffer like the program's own reader and writer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

void writeLine(std::ofstream& out, const std::string& line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: io_floor INPUT OUTPUT\n", stderr);
        return EXIT_FAILURE;
    }
    std::vector<char> inBuffer(kBufferSize);
    std::vector<char> outBuffer(kBufferSize);
    std::vector<char> nullBuffer1(kBufferSize);
    std::vector<char> nullBuffer2(kBufferSize);

    std::ifstream in;
    in.rdbuf()->pubsetbuf(inBuffer.data(), static_cast<std::streamsize>(inBuffer.size()));
    in.open(argv[1], std::ios::in | std::ios::binary);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(outBuffer.data(), static_cast<std::streamsize>(outBuffer.size()));
    out.open(argv[2], std::ios::out | std::ios::binary | std::ios::trunc);
    std::ofstream null1;
    null1.rdbuf()->pubsetbuf(nullBuffer1.data(), static_cast<std::streamsize>(nullBuffer1.size()));
    null1.open("/dev/null", std::ios::out | std::ios::binary);
    std::ofstream null2;
    null2.rdbuf()->pubsetbuf(nullBuffer2.data(), static_cast<std::streamsize>(nullBuffer2.size()));
    null2.open("/dev/null", std::ios::out | std::ios::binary);
    if (!in || !out || !null1 || !null2) {
        std::perror("io_floor: open");
        return EXIT_FAILURE;
    }

    std::string line;
    while (std::getline(in, line)) {
        writeLine(out, line);
        writeLine(null1, line);
        writeLine(null2, line);
    }
    out.close();
    null1.close();
    null2.close();
    if (in.bad() || !out || !null1 || !null2) {
        std::perror("io_floor: write");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
