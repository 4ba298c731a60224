// addressbook: an interactive console address book kept in "data.txt".
#include <cstdlib>
#include <exception>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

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
    // A hang-up or termination request ends the dialogue as the end of the
    // input does, so the book is saved; one that comes during the load or
    // the save waits for it to finish.
    holdTerminationRequests();
    // A reader of standard output that has gone, or a file-size limit,
    // must fail a write, which is then reported, rather than kill the
    // process halfway.
    ignoreBrokenPipe();
    ignoreFileSizeSignal();

    StandardInputBuffer inBuffer;
    OutputBuffer outBuffer(writeStandardOutput, /*flushWrites=*/true);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    int status = EXIT_FAILURE;
    try {
        ConsoleSetup setup;
        // Visible controls need only a terminal to show them, editing a
        // person on both ends; pipes and files get the bytes as they are.
        setup.visibleControls = standardOutputIsTerminal();
#ifdef ADDRESSBOOK_LINE_EDITING
        std::optional<LineEditor> editor;
        if (setup.visibleControls && standardInputIsTerminal()) {
            setup.lines = &editor.emplace();
        }
#endif
        AddressBook book(in, out, "data.txt", setup);
        // At a terminal Ctrl-C cancels the question being answered; with
        // none, and at "Option: ", it ends the session unsaved.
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
