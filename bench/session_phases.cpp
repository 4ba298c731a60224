// session_phases DATAFILE
//
// Times the phases of one whole address-book session ("1", "2", "8") in a
// fresh process, as the program runs them: load, depth-first listing,
// breadth-first listing, save, and freeing the book at exit. The save is
// AddressBook::save(), which writes the book whether or not it changed, as
// the program's own save does once an entry was added or deleted. The
// listings go to /dev/null, as in the scale measurement. DATAFILE is copied
// into a temporary directory first, so the save never touches it.
//
// Prints one line per phase: name, wall seconds, share of the total, and of
// the wall time the seconds spent in the kernel and the page faults taken
// (getrusage): what fresh memory costs, apart from the work. After
// the total, a separate timing of EntryTree::writeRecords over the book
// into a discarding stream shows how much of the save is the walk and the
// record formatting rather than the file, fsync and rename.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "console/AddressBook.h"
#include "fixtures.h"

using namespace addressbook;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using fixtures::NullBuf;

class Book : public AddressBook {
public:
    Book(std::istream& in, std::ostream& out, std::string path)
        : AddressBook(in, out, std::move(path)) {}
    const TreeNode* top() const { return root; }
};

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A moment of the session: the clock, and the kernel's counts so far.
struct Mark {
    Clock::time_point wall;
    double system;
    long faults;
};

Mark mark() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return {Clock::now(),
            static_cast<double>(usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_stime.tv_usec) / 1e6,
            usage.ru_minflt + usage.ru_majflt};
}

struct Phase {
    const char* name;
    double wall;
    double system;
    long faults;
};

Phase phase(const char* name, const Mark& from, const Mark& to) {
    return {name, seconds(from.wall, to.wall), to.system - from.system, to.faults - from.faults};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: session_phases DATAFILE\n", stderr);
        return EXIT_FAILURE;
    }
    std::unique_ptr<fixtures::TempDir> dir;
    try {
        dir = std::make_unique<fixtures::TempDir>("addressbook-phases-");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "session_phases: %s\n", failure.what());
        return EXIT_FAILURE;
    }
    const fs::path data = dir->path() / "data.txt";
    std::error_code error;
    fs::copy_file(argv[1], data, error);
    if (error) {
        std::fprintf(stderr, "session_phases: copy %s: %s\n", argv[1], error.message().c_str());
        return EXIT_FAILURE;
    }

    std::ofstream listing("/dev/null", std::ios::binary);
    std::istringstream noInput;
    std::vector<Phase> phases;
    bool saved = false;
    double writeOnly = 0;
    {
        auto book = std::make_unique<Book>(noInput, listing, data.string());
        const Mark m0 = mark();
        book->load();
        const Mark m1 = mark();
        phases.push_back(phase("load", m0, m1));
        book->printDepthFirst(listing);
        const Mark m2 = mark();
        phases.push_back(phase("1 depth-first listing", m1, m2));
        book->printBreadthFirst(listing);
        const Mark m3 = mark();
        phases.push_back(phase("2 breadth-first listing", m2, m3));
        saved = book->save();
        const Mark m4 = mark();
        phases.push_back(phase("8 save", m3, m4));
        {
            NullBuf sink;
            std::ostream out(&sink);
            auto w0 = Clock::now();
            book->writeRecords(out);
            auto w1 = Clock::now();
            writeOnly = seconds(w0, w1);
        }
        const Mark m5 = mark();
        book.reset();
        const Mark m6 = mark();
        phases.push_back(phase("freeing the book", m5, m6));
    }
    dir.reset();
    if (!saved) {
        std::fputs("session_phases: the save failed\n", stderr);
        return EXIT_FAILURE;
    }
    Phase total{"total", 0, 0, 0};
    for (const Phase& each : phases) {
        total.wall += each.wall;
        total.system += each.system;
        total.faults += each.faults;
    }
    std::printf("  %-26s %8s %7s %10s %12s\n", "phase", "wall", "share", "in kernel",
                "page faults");
    phases.push_back(total);
    for (const Phase& each : phases) {
        std::printf("  %-26s %6.3f s %6.1f%% %8.3f s %12ld\n", each.name, each.wall,
                    100.0 * each.wall / total.wall, each.system, each.faults);
    }
    std::printf("  (writeRecords alone, to a discarding stream, not in the total: %.3f s)\n",
                writeOnly);
    return EXIT_SUCCESS;
}
