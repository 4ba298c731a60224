// addressbook: an interactive console address book kept in "data.txt".
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "console/AddressBook.h"
#include "console/StandardInputBuffer.h"
#include "platform/OutputBuffer.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"
#include "platform/Status.h"
#include "records/Text.h"

#ifdef ADDRESSBOOK_LINE_EDITING
#include "console/LineEditor.h"
#endif

using namespace addressbook;

namespace {
constexpr int kRefusedExitStatus = 2;  // what GNU programs return for a command line they refuse

constexpr std::string_view kUsage =
    "Usage: addressbook\n"
    "An interactive console address book: a numbered menu lists, adds and\n"
    "deletes entries, and its option 8 saves the book and exits.\n"
    "The book is data.txt in the working directory.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Full documentation: man addressbook\n";

// The command line is read only to answer --help or --version alone, as GNU
// programs do; anything else is refused before the book is touched, so that
// a mistyped file name is not taken for a session on data.txt.
int answerCommandLine(int argc, char* argv[], std::ostream& out) {
    const std::string_view first = argv[1];
    const bool known = first == "--help" || first == "--version";
    if (known && argc == 2) {
        if (first == "--help") {
            writeText(out, kUsage);
        } else {
            writeLine(out, "addressbook " ADDRESSBOOK_VERSION);
        }
        return EXIT_SUCCESS;
    }
    std::cerr << "addressbook: unexpected argument '" << (known ? argv[2] : first) << "'\n"
              << "Try 'addressbook --help'." << std::endl;
    return kRefusedExitStatus;
}

int runSession(std::ostream& out) {
    holdTerminationRequests();
    StandardInputBuffer inBuffer;
    std::istream in(&inBuffer);
    try {
        ConsoleSetup setup;
        // Editing needs a person on both ends, visible controls only a
        // terminal to show them on.
        setup.visibleControls = standardOutputIsTerminal();
        setup.errorsToTerminal = standardErrorIsTerminal();
#ifdef ADDRESSBOOK_LINE_EDITING
        std::optional<LineEditor> editor;
        if (setup.visibleControls && standardInputIsTerminal()) {
            setup.lines = &editor.emplace();
        }
#endif
        AddressBook book(in, out, "data.txt", setup);
        catchInterrupts(book.interruptedLine(), standardInputIsTerminal());
        return book.run();
    } catch (const std::exception& error) {
        out.flush();
        std::cerr << "Error: " << error.what() << std::endl;
    }
    return EXIT_FAILURE;
}
}  // namespace

int main(int argc, char* argv[]) {
    guardStandardStreams();
    ignoreBrokenPipe();
    ignoreFileSizeSignal();

    OutputBuffer outBuffer(writeStandardOutput, /*flushWrites=*/true);
    std::ostream out(&outBuffer);
    int status = argc > 1 ? answerCommandLine(argc, argv, out) : runSession(out);
    // Standard output's buffer keeps its first failed write; draining it is
    // where that is told.
    if (const Status drained = outBuffer.drain(); !drained.ok()) {
        std::cerr << "Error: Could not write to standard output: " << drained.reason() << std::endl;
        status = EXIT_FAILURE;
    }
    return status;
}
