// addressbook: an interactive console address book kept in "data.txt".
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "console/AddressBook.h"
#include "console/StandardInputBuffer.h"
#include "platform/OutputBuffer.h"
#include "platform/Signals.h"
#include "platform/StandardStreams.h"

#ifdef ADDRESSBOOK_LINE_EDITING
#include "console/LineEditor.h"
#endif

using namespace addressbook;

int main() {
    guardStandardStreams();
    holdTerminationRequests();
    ignoreBrokenPipe();
    ignoreFileSizeSignal();

    StandardInputBuffer inBuffer;
    OutputBuffer outBuffer(writeStandardOutput, /*flushWrites=*/true);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    int status = EXIT_FAILURE;
    try {
        ConsoleSetup setup;
        // Editing needs a person on both ends, visible controls only a
        // terminal to show them on.
        setup.visibleControls = standardOutputIsTerminal();
#ifdef ADDRESSBOOK_LINE_EDITING
        std::optional<LineEditor> editor;
        if (setup.visibleControls && standardInputIsTerminal()) {
            setup.lines = &editor.emplace();
        }
#endif
        AddressBook book(in, out, "data.txt", setup);
        catchInterrupts(book.interruptedLine(), standardInputIsTerminal());
        status = book.run();
    } catch (const std::exception& error) {
        out.flush();
        std::cerr << "Error: " << error.what() << std::endl;
    }
    out.flush();
    if (!outBuffer.failure().ok()) {
        std::cerr << "Error: Could not write to standard output: " << outBuffer.failure().reason()
                  << std::endl;
        status = EXIT_FAILURE;
    }
    return status;
}
