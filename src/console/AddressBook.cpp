#include "console/AddressBook.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/Signals.h"
#include "records/Text.h"

namespace addressbook {
AddressBook::AddressBook(std::istream& in, std::ostream& out, std::string dataPath,
                         ConsoleSetup setup)
    : streamLines_(in, out),
      input_(setup.lines != nullptr ? *setup.lines : streamLines_, out),
      out_(out),
      dataPath_(std::move(dataPath)),
      file_(dataPath_),
      atTerminal_(setup.lines != nullptr),
      visibleControls_(setup.visibleControls),
      errorsToTerminal_(setup.errorsToTerminal),
      visibleBuf_(*out.rdbuf()),
      visibleOut_(&visibleBuf_) {}

int AddressBook::run() {
    if (!load()) {
        return EXIT_FAILURE;
    }
    writeLine(out_, "Address book loaded.");
    if (const Status saveable = file_.checkSaveable(); !saveable.ok()) {
        say("Warning: " + dataPath_ + " cannot be saved: " + saveable.reason() +
            "; changes made now would be lost until that is mended");
    }
    for (;;) {
        const SessionEnd end = serve();
        if (end == SessionEnd::kInterrupted) {
            out_.flush();
            say(interruptedLine());
            return kInterruptedExitStatus;
        }
        // Nothing added or deleted: the file, whatever it holds now, is the book.
        const Saved saved = changed_ ? saveAtEnd(end == SessionEnd::kLeave) : Saved::kYes;
        if (saved == Saved::kYes) {
            writeLine(out_, "Address book saved.");
            return end == SessionEnd::kOutOfMemory ? EXIT_FAILURE : EXIT_SUCCESS;
        }
        if (saved == Saved::kNotConfirmed || end != SessionEnd::kLeave) {
            return EXIT_FAILURE;  // nobody is left to choose 8 again
        }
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

bool AddressBook::save() { return saveAtEnd(/*leaving=*/true) == Saved::kYes; }

AddressBook::Saved AddressBook::saveAtEnd(bool leaving) {
    InterruptsHeld held;
    const Status saved = file_.save(*this, /*acceptSeenChange=*/leaving);
    const std::string unconfirmed = ", but the system could not confirm that it is on disk: ";
    if (saved.ok()) {
        held.forget();
        return Saved::kYes;
    }
    if (saved.kind() == Status::Kind::kUnconfirmed) {
        // Renamed into place already: saying "not saved" now would be false.
        held.forget();
        say("Error: " + dataPath_ + " holds the new book" + unconfirmed + saved.reason());
        return Saved::kNotConfirmed;
    }
    if (saved.kind() != Status::Kind::kChanged) {
        reportFailure("save", saved);
        return Saved::kNo;
    }
    const std::string changed =
        "Error: " + dataPath_ + " was changed by another program since it was loaded; ";
    if (leaving) {
        say(changed + "choose 8 again to replace it");
        return Saved::kNo;
    }
    // Nobody to ask: the other program's file stays, and this book goes beside it.
    std::string beside;
    const Status set = file_.saveBeside(*this, beside);
    if (set.ok()) {
        held.forget();
        say(changed + "this session's book is in " + beside);
    } else if (set.kind() == Status::Kind::kUnconfirmed) {
        held.forget();
        say(changed + "this session's book is in " + beside + unconfirmed + set.reason());
    } else {
        say(changed + "this session's book could not be saved beside it: " + set.reason());
    }
    return Saved::kNo;
}

void AddressBook::reportFailure(const char* what, const Status& failure) const {
    if (failure.kind() == Status::Kind::kInUse) {
        say("Error: " + dataPath_ + " is in use by another session");
    } else {
        say(std::string("Error: Could not ") + what + " " + dataPath_ + ": " + failure.reason());
    }
}

AddressBook::SessionEnd AddressBook::serve() {
    ExtPersonType scratch;
    bool withMenu = true;
    std::optional<std::uint64_t> warnedAt;  // answers read when Ctrl-C at "Option: " was warned of
    for (;;) {
        bool choosing = true;
        try {
            const std::int32_t option = input_.readMenuOption(withMenu);
            withMenu = true;
            choosing = false;
            if (option == 8) {
                return SessionEnd::kLeave;
            }
            serveOption(option, scratch);
        } catch (const NoAnswer& unanswered) {
            if (unanswered.event() != InputEvent::kInterrupted) {
                return SessionEnd::kInputEnded;  // the end, a hang-up or termination: saved as at 8
            }
            // Ctrl-C drops the option being answered. A first one at "Option: "
            // only warns, so that a slip of the finger loses nothing; a second,
            // with nothing answered since, is meant.
            if (choosing) {
                if (warnedAt == input_.answersRead()) {
                    return SessionEnd::kInterrupted;
                }
                warnedAt = input_.answersRead();
                say("Press Ctrl-C again to end without saving, or 8 to save and exit");
                withMenu = false;
            }
        } catch (const std::bad_alloc&) {
            // The book is as it was before what did not fit: still saved.
            std::cerr << "Error: Out of memory" << std::endl;  // nothing more may be allocated
            return SessionEnd::kOutOfMemory;
        }
    }
}

void AddressBook::serveOption(std::int32_t option, ExtPersonType& scratch) {
    const Completer lastNames = [this](std::string_view prefix) {
        return lastNamesStartingWith(prefix);
    };
    const Completer statuses = [this](std::string_view prefix) {
        return statusesStartingWith(prefix);
    };
    switch (option) {
        case 1:
            list([this](std::ostream& out) { printDepthFirst(out); });
            break;
        case 2:
            list([this](std::ostream& out) { printBreadthFirst(out); });
            break;
        case 3: {
            const std::string lastName = input_.readLine("Enter lastname: ", lastNames);
            list([&](std::ostream& out) { printByLastName(lastName, out); });
            break;
        }
        case 4: {
            const std::int32_t month = input_.readInteger("Enter month number: ");
            list([&](std::ostream& out) { printByMonth(month, out); });
            break;
        }
        case 5: {
            const std::string status = input_.readLine("Enter status: ", statuses);
            list([&](std::ostream& out) { printByStatus(status, out); });
            break;
        }
        case 6:
            addEntry(scratch);
            break;
        case 7:
            deleteEntry(lastNames);
            break;
        default:
            break;  // not an option: the menu again, without a word
    }
}

void AddressBook::list(const std::function<void(std::ostream&)>& print) {
    if (!visibleControls_) {
        print(out_);
        return;
    }
    const InterruptibleOutput output;
    print(visibleOut_);
    if (output.cut()) {
        // After the terminal's "^C", where the listing stopped: the menu
        // starts a line of its own.
        std::cerr << std::endl;
    }
}

void AddressBook::addEntry(ExtPersonType& scratch) {
    const EntryCompleters fields{
        .city = [this](std::string_view prefix) { return citiesStartingWith(prefix); },
        .state = [this](std::string_view prefix) { return statesStartingWith(prefix); },
        .status = [this](std::string_view prefix) { return statusesStartingWith(prefix); },
    };
    const auto stored = [this](const ExtPersonType& entry) {
        return contains(entry.getFirstName(), entry.getLastName());
    };
    // A person is spared nine questions; piped answers are all read, so that
    // a script's later lines still meet the questions they were meant for.
    const bool asked =
        atTerminal_ ? input_.readEntry(scratch, fields, stored) : input_.readEntry(scratch, fields);
    if (!asked || stored(scratch)) {
        say("Error: " + scratch.getFirstName() + " " + scratch.getLastName() +
            " is already in the book; delete that entry first (7) to replace it");
        return;
    }
    insert(scratch);
    changed_ = true;
}

void AddressBook::deleteEntry(const Completer& lastNames) {
    std::string lastName = input_.readLine("Enter last name: ", lastNames);
    const Completer firstNames = [this, &lastName](std::string_view prefix) {
        return firstNamesStartingWith(lastName, prefix);
    };
    std::string firstName = input_.readLine("Enter first name: ", firstNames);
    if (!contains(firstName, lastName)) {
        say("Error: No entry for " + firstName + " " + lastName + "; nothing was deleted");
        return;
    }
    remove(std::move(firstName), std::move(lastName));
    changed_ = true;
}

void AddressBook::say(const std::string& line) const {
    // A name or reason in it may come from a data file of someone else's:
    // on a terminal it is shown as listings show it, never sent to it.
    std::cerr << (errorsToTerminal_ ? visibleForm(line) : line) << std::endl;
}
}  // namespace addressbook
