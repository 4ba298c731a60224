#include "console/AddressBook.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "records/ExtPersonType.h"
#include "records/Text.h"
#include "storage/DataFile.h"

AddressBook::AddressBook(std::istream& in, std::ostream& out, std::string dataPath,
                         ConsoleSetup setup)
    : input_(setup.lines != nullptr ? ConsoleInput(*setup.lines, out) : ConsoleInput(in, out)),
      out_(out),
      dataPath_(std::move(dataPath)),
      visibleControls_(setup.visibleControls),
      visibleBuf_(*out.rdbuf()),
      visibleOut_(&visibleBuf_) {}

int AddressBook::run() {
    load();
    writeLine(out_, "Address book loaded.");
    try {
        serve();
    } catch (const InputEnded&) {
        // The input is over: nothing more can be asked, so the session ends
        // as "Save and Exit" ends it, keeping what was entered so far.
    }
    if (!save()) {
        return EXIT_FAILURE;
    }
    writeLine(out_, "Address book saved.");
    return EXIT_SUCCESS;
}

void AddressBook::load() { loadDataFile(dataPath_, *this); }

bool AddressBook::save() {
    const DataFileResult saved = saveDataFile(dataPath_, root);
    if (!saved.ok()) {
        std::cerr << "Error: Could not save " << dataPath_ << ": " << saved.error << std::endl;
    }
    return saved.ok();
}

void AddressBook::writeSubtree(const TreeNode* node, std::ostream& out) { writeRecords(node, out); }

void AddressBook::serve() {
    // Tab offers what the book holds at the moment it is pressed.
    const Completer lastNames = [this](std::string_view prefix) {
        return lastNamesStartingWith(prefix);
    };
    const Completer statuses = [this](std::string_view prefix) {
        return statusesStartingWith(prefix);
    };
    ExtPersonType scratch;
    bool leave = false;
    while (!leave) {
        switch (input_.readMenuOption()) {
            case 1:
                printDepthFirst(listings());
                break;
            case 2:
                printBreadthFirst(listings());
                break;
            case 3:
                printByLastName(input_.readLine("Enter lastname: ", lastNames), listings());
                break;
            case 4:
                printByMonth(input_.readInteger("Enter month number: "), listings());
                break;
            case 5:
                printByStatus(input_.readLine("Enter status: ", statuses), listings());
                break;
            case 6:
                input_.readEntry(scratch);
                insert(scratch);
                break;
            case 7: {
                std::string lastName = input_.readLine("Enter last name: ", lastNames);
                const Completer firstNames = [this, &lastName](std::string_view prefix) {
                    return firstNamesStartingWith(lastName, prefix);
                };
                std::string firstName = input_.readLine("Enter first name: ", firstNames);
                remove(std::move(firstName), std::move(lastName));
                break;
            }
            case 8:
                leave = true;
                break;
            default:
                break;  // not an option: the menu again, without a word
        }
    }
}
