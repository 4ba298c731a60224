#include "console/AddressBook.h"

#include <cstdint>
#include <cstdlib>
#include <new>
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
      file_(dataPath_),
      visibleControls_(setup.visibleControls),
      visibleBuf_(*out.rdbuf()),
      visibleOut_(&visibleBuf_) {}

int AddressBook::run() {
    if (!load()) {
        return EXIT_FAILURE;
    }
    writeLine(out_, "Address book loaded.");
    int status = EXIT_SUCCESS;
    try {
        serve();
    } catch (const InputEnded&) {
        // The input is over (or a hang-up or termination request ended
        // it): nothing more can be asked, so the session ends as "Save and
        // Exit" ends it, keeping what was entered so far.
    } catch (const std::bad_alloc&) {
        // The answer being read, or the entry being added, did not fit; the
        // book is as it was before it, so it is saved like at the end of
        // the input, and the run still fails.
        std::cerr << "Error: Out of memory" << std::endl;
        status = EXIT_FAILURE;
    }
    if (!save()) {
        return EXIT_FAILURE;
    }
    writeLine(out_, "Address book saved.");
    return status;
}

bool AddressBook::load() {
    const DataFileResult loaded = file_.load(*this);
    if (!loaded.ok()) {
        reportFailure("load", loaded);
    }
    return loaded.ok();
}

bool AddressBook::save() {
    const DataFileResult saved = file_.save(root);
    if (!saved.ok()) {
        reportFailure("save", saved);
    }
    return saved.ok();
}

void AddressBook::reportFailure(const char* what, const DataFileResult& result) const {
    if (result.inUse) {
        std::cerr << "Error: " << dataPath_ << " is in use by another session" << std::endl;
    } else {
        std::cerr << "Error: Could not " << what << " " << dataPath_ << ": " << result.error
                  << std::endl;
    }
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
    const EntryCompleters entryFields{
        .city = [this](std::string_view prefix) { return citiesStartingWith(prefix); },
        .state = [this](std::string_view prefix) { return statesStartingWith(prefix); },
        .status = statuses,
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
                input_.readEntry(scratch, entryFields);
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
