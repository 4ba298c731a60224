// session_phases DATAFILE
//
// Times the phases of one whole address-book session ("1", "2", "8") in a
// fresh process, as the program runs them: load, depth-first listing,
// breadth-first listing, save, and freeing the book at exit. The listings
// go to /dev/null, as in the scale measurement. DATAFILE is copied into a
// temporary directory first, so the save never touches it.
//
// Prints one line per phase: name, wall seconds, share of the total. After
// the total, a separate timing of EntryTree::writeRecords over the book
// into a discarding stream shows how much of the save is the walk and the
// record formatting rather than the file, fsync and rename.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "console/AddressBook.h"

using namespace addressbook;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class NullBuf : public std::streambuf {
public:
    NullBuf() { setp(space_, space_ + sizeof space_); }

protected:
    int_type overflow(int_type c) override {
        setp(space_, space_ + sizeof space_);
        return traits_type::not_eof(c);
    }

private:
    char space_[1 << 16];
};

class Book : public AddressBook {
public:
    Book(std::istream& in, std::ostream& out, std::string path)
        : AddressBook(in, out, std::move(path)) {}
    const TreeNode* top() const { return root; }
};

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: session_phases DATAFILE\n", stderr);
        return EXIT_FAILURE;
    }
    std::string pattern = (fs::temp_directory_path() / "addressbook-phases-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("session_phases: mkdtemp");
        return EXIT_FAILURE;
    }
    const fs::path dir = pattern;
    const fs::path data = dir / "data.txt";
    std::error_code error;
    fs::copy_file(argv[1], data, error);
    if (error) {
        std::fprintf(stderr, "session_phases: copy %s: %s\n", argv[1], error.message().c_str());
        fs::remove_all(dir, error);
        return EXIT_FAILURE;
    }

    std::ofstream listing("/dev/null", std::ios::binary);
    std::istringstream noInput;
    std::vector<std::pair<const char*, double>> phases;
    bool saved = false;
    double writeOnly = 0;
    {
        auto book = std::make_unique<Book>(noInput, listing, data.string());
        auto t0 = Clock::now();
        book->load();
        auto t1 = Clock::now();
        phases.emplace_back("load", seconds(t0, t1));
        book->printDepthFirst(listing);
        auto t2 = Clock::now();
        phases.emplace_back("1 depth-first listing", seconds(t1, t2));
        book->printBreadthFirst(listing);
        auto t3 = Clock::now();
        phases.emplace_back("2 breadth-first listing", seconds(t2, t3));
        saved = book->save();
        auto t4 = Clock::now();
        phases.emplace_back("8 save", seconds(t3, t4));
        {
            NullBuf sink;
            std::ostream out(&sink);
            auto w0 = Clock::now();
            book->writeRecords(out);
            auto w1 = Clock::now();
            writeOnly = seconds(w0, w1);
        }
        auto t5 = Clock::now();
        book.reset();
        auto t6 = Clock::now();
        phases.emplace_back("freeing the book", seconds(t5, t6));
    }
    fs::remove_all(dir, error);
    if (!saved) {
        std::fputs("session_phases: the save failed\n", stderr);
        return EXIT_FAILURE;
    }
    double total = 0;
    for (const auto& phase : phases) {
        total += phase.second;
    }
    for (const auto& [name, time] : phases) {
        std::printf("  %-32s %8.3f s %6.1f%%\n", name, time, 100.0 * time / total);
    }
    std::printf("  %-32s %8.3f s\n", "total", total);
    std::printf("  (writeRecords alone, to a discarding stream, not in the total: %.3f s)\n",
                writeOnly);
    return EXIT_SUCCESS;
}
