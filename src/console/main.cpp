// addressbook: an interactive console address book kept in "data.txt".
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "console/AddressBook.h"

#ifdef ADDRESSBOOK_LINE_EDITING
#include <unistd.h>

#include "console/LineEditor.h"
#endif

int main() {
    // A file-size limit must fail the save's write, which keeps the old
    // data file, rather than kill the process halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    // The console is only ever used through the C++ streams.
    std::ios::sync_with_stdio(false);
    try {
        ConsoleSetup setup;
#ifdef ADDRESSBOOK_LINE_EDITING
        // Editing needs a person on both ends; visible controls only a
        // terminal to show them. Pipes and files get the bytes as they are.
        std::optional<LineEditor> editor;
        setup.visibleControls = isatty(STDOUT_FILENO) == 1;
        if (setup.visibleControls && isatty(STDIN_FILENO) == 1) {
            setup.lines = &editor.emplace();
        }
#endif
        AddressBook book(std::cin, std::cout, "data.txt", setup);
        return book.run();
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "Error: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
}
