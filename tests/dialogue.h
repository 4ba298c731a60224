// The program's side of the console dialogue and of the data file, as
// text, shared by the unit tests of the console and the end-to-end tests,
// so that a test reads like the exchange it checks:
//
//   kLoaded + menu() + kAddPrompts + menu() + block(ann) + menu() + kSaved
//
// and the user's side as the lines typed:
//
//   add(ann) + lines({"1", "8"})
#ifndef ADDRESSBOOK_TESTS_DIALOGUE_H
#define ADDRESSBOOK_TESTS_DIALOGUE_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.h"

namespace dialogue {

inline const std::string kLoaded = "Address book loaded.\n";
inline const std::string kSaved = "Address book saved.\n";
inline const std::string kMenu =
    "Menu\n"
    "1 - Print Depth First Order\n"
    "2 - Print Breadth First Order\n"
    "3 - Print by Last Name\n"
    "4 - Print by Month\n"
    "5 - Print by Status\n"
    "6 - Add New Entry\n"
    "7 - Delete an Entry\n"
    "8 - Save and Exit\n";
inline const std::string kOption = "Option: ";

inline const std::string kEnterValue = "Error: Enter a value.\n";
inline const std::string kNotNumber = "Error: Value should be a number.\n";
inline const std::string kOneWord = "Error: Name should be one word.\n";

// Standard error at a terminal: after a first Ctrl-C at "Option: ", and when
// a second ends the session.
inline const std::string kCtrlCAgain =
    "Press Ctrl-C again to end without saving, or 8 to save and exit\n";
inline const std::string kNotSaved = "Error: Interrupted: data.txt was not saved\n";

// Option 3, 4 and 5.
inline const std::string kLastnamePrompt = "Enter lastname: ";
inline const std::string kMonthPrompt = "Enter month number: ";
inline const std::string kStatusPrompt = "Enter status: ";

// Option 7 asks for the last name first; option 6 asks for the first name
// first. Both use these two.
inline const std::string kFirstNamePrompt = "Enter first name: ";
inline const std::string kLastNamePrompt = "Enter last name: ";

// Option 6, in the order it asks.
inline const std::vector<std::string> kAddPromptList = {
    "Enter first name: ",
    "Enter last name: ",
    "Enter street: ",
    "Enter city: ",
    "Enter state: ",
    "Enter zip: ",
    "Enter month number of birth: ",
    "Enter day of month of birth: ",
    "Enter year of birth: ",
    "Enter phone number: ",
    "Enter status: ",
};

// The first `count` prompts of option 6, as printed one after another.
inline std::string addPrompts(std::size_t count = 11) {
    std::string text;
    for (std::size_t i = 0; i < count && i < kAddPromptList.size(); ++i) {
        text += kAddPromptList[i];
    }
    return text;
}
inline const std::string kAddPrompts = addPrompts();

// The menu and its prompt, as every pass of the menu loop prints them.
inline std::string menu() { return kMenu + kOption; }

// The menu printed `times` times over, as for that many ignored options.
inline std::string menus(std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += menu();
    }
    return text;
}

// A whole run's standard output: the start line, the dialogue, the end line.
inline std::string session(std::string_view dialogue) {
    return kLoaded + std::string(dialogue) + kSaved;
}

// Typed lines, each ended by a line feed.
inline std::string lines(std::initializer_list<std::string_view> typed) {
    std::string text;
    for (const std::string_view line : typed) {
        text.append(line).append("\n");
    }
    return text;
}

// One turn of a dialogue: what the program prints, then the line typed.
struct Turn {
    std::string printed;
    std::string typed;
};

// A dialogue given turn by turn, split into the two sides.
struct Conversation {
    std::string typed;    // standard input: every typed line, with its line feed
    std::string printed;  // standard output of all the turns
};

inline Conversation converse(const std::vector<Turn>& turns) {
    Conversation conversation;
    for (const Turn& turn : turns) {
        conversation.printed += turn.printed;
        conversation.typed += turn.typed + "\n";
    }
    return conversation;
}

// The entries and their data-file records are the fixtures' own.
using fixtures::Entry;
using fixtures::kAnn;
using fixtures::kAnnBornInJuly;
using fixtures::kAnnOfTheReadme;
using fixtures::kBob;
using fixtures::kCarl;
using fixtures::person;
using fixtures::record;
using fixtures::records;

// The listing block: five lines and an empty one.
inline std::string block(const Entry& e) {
    return e.last + ", " + e.first + "\n" + e.phone + ", " + e.status + "\n" + e.street + "\n" +
           e.city + ", " + e.state + ", " + e.zip + "\n" + std::to_string(e.month) + "/" +
           std::to_string(e.day) + "/" + std::to_string(e.year) + "\n\n";
}

inline std::string blocks(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries) {
        text += block(e);
    }
    return text;
}

// The eleven answers option 6 wants for `e`, in the order it asks.
inline std::vector<std::string> answerList(const Entry& e) {
    return {e.first,
            e.last,
            e.street,
            e.city,
            e.state,
            e.zip,
            std::to_string(e.month),
            std::to_string(e.day),
            std::to_string(e.year),
            e.phone,
            e.status};
}

// The eleven answers option 6 wants for `e`, as typed, without the option
// itself.
inline std::string answers(const Entry& e) {
    std::string text;
    for (const std::string& answer : answerList(e)) {
        text.append(answer).append("\n");
    }
    return text;
}

// Choosing option 6 and answering every question for `e`.
inline std::string add(const Entry& e) { return "6\n" + answers(e); }

// Choosing option 7 for `e`: its last name, then its first.
inline std::string deletion(const Entry& e) { return lines({"7", e.last, e.first}); }

// Standard error's line for an add of a name the book holds already.
inline std::string alreadyInTheBook(const Entry& e) {
    return "Error: " + e.first + " " + e.last +
           " is already in the book; delete that entry first (7) to replace it\n";
}

// Standard error's line for a delete that found no entry of these names.
inline std::string noEntryFor(const std::string& first, const std::string& last) {
    return "Error: No entry for " + first + " " + last + "; nothing was deleted\n";
}

// Only a session that added or deleted an entry writes data.txt. One that
// adds kPasserBy and deletes it again has changed the book, so it saves it,
// yet leaves its entries and the shape of its tree as they were: the entry
// goes in as a leaf, and a leaf comes out without moving another. Its name
// is no other test's.
inline const Entry kPasserBy = person("Passer", "By");

// Adding `e` and deleting it again, as typed.
inline std::string addAndDelete(const Entry& e = kPasserBy) { return add(e) + deletion(e); }

// What the program prints for addAndDelete(): the menu before each of the
// two options, then that option's prompts.
inline const std::string kAddedAndDeleted =
    menu() + kAddPrompts + menu() + kLastNamePrompt + kFirstNamePrompt;

}  // namespace dialogue

#endif  // ADDRESSBOOK_TESTS_DIALOGUE_H
