#include "console/AddressBook.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "platform/Signals.h"
#include "records/ExtPersonType.h"
#include "records/Text.h"

namespace addressbook {
AddressBook::AddressBook(std::istream& in, std::ostream& out, std::string dataPath,
                         ConsoleSetup setup)
    : streamLines_(in, out),
      input_(setup.lines != nullptr ? *setup.lines : streamLines_, out),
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
    for (;;) {
        const SessionEnd end = serve();
        if (end == SessionEnd::kInterrupted) {
            out_.flush();
            std::cerr << interruptedLine() << std::endl;
            return kInterruptedExitStatus;
        }
        if (save()) {
            writeLine(out_, "Address book saved.");
            return end == SessionEnd::kOutOfMemory ? EXIT_FAILURE : EXIT_SUCCESS;
        }
        if (end != SessionEnd::kLeave) {
            return EXIT_FAILURE;  // nobody is left to choose 8 again
        }
        // The person can make room or mend a permission, and choose 8 again.
    }
}

std::string AddressBook::interruptedLine() const {
    return "Error: Interrupted: " + dataPath_ + " was not saved";
}

bool AddressBook::load() {
    const Status loaded = file_.load(*this);
    if (!loaded.ok()) {
        reportFailure("load", loaded);
    }
    return loaded.ok();
}

bool AddressBook::save() {
    // Ctrl-C during the save waits for it: once the book is saved, the
    // interrupt has nothing left to stop.
    InterruptsHeld held;
    const Status saved = file_.save(*this);
    if (!saved.ok()) {
        reportFailure("save", saved);
        return false;
    }
    held.forget();
    return true;
}

void AddressBook::reportFailure(const char* what, const Status& failure) const {
    if (failure.kind() == Status::Kind::kInUse) {
        std::cerr << "Error: " << dataPath_ << " is in use by another session" << std::endl;
    } else {
        std::cerr << "Error: Could not " << what << " " << dataPath_ << ": " << failure.reason()
                  << std::endl;
    }
}


AddressBook::SessionEnd AddressBook::serve() {
    ExtPersonType scratch;
    for (;;) {
        bool choosing = true;
        try {
            const std::int32_t option = input_.readMenuOption();
            choosing = false;
            if (option == 8) {
                return SessionEnd::kLeave;
            }
            serveOption(option, scratch);
        } catch (const InputEnded&) {
            // The input is over (or a hang-up or termination request ended
            // it): nothing more can be asked, so the session ends as "Save
            // and Exit" ends it, keeping what was entered so far.
            return SessionEnd::kInputEnded;
        } catch (const QuestionInterrupted&) {
            if (choosing) {
                return SessionEnd::kInterrupted;  // Ctrl-C at "Option: "
            }
            // Ctrl-C during an option drops it, and any half-made entry.
        } catch (const std::bad_alloc&) {
            // The answer being read, or the entry being added, did not fit;
            // the book is as it was before it, so it is saved like at the
            // end of the input, and the run still fails.
            std::cerr << "Error: Out of memory" << std::endl;
            return SessionEnd::kOutOfMemory;
        }
    }
}

void AddressBook::serveOption(std::int32_t option, ExtPersonType& scratch) {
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
    switch (option) {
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
        default:
            break;  // not an option: the menu again, without a word
    }
}
}  // namespace addressbook
