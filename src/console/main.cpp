// addressbook: an interactive console address book kept in "data.txt".
#include <cstdlib>
#include <exception>
#include <iostream>

#include "console/AddressBook.h"
#include "platform/Signals.h"

int main() {
    // A file-size limit must fail the save's write, which keeps the old
    // data file, rather than kill the process halfway.
    ignoreFileSizeSignal();
    // The console is only ever used through the C++ streams.
    std::ios::sync_with_stdio(false);
    try {
        AddressBook book;
        return book.run();
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "Error: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
}
