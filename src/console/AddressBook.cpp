#include "console/AddressBook.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "records/ExtPersonType.h"
#include "records/Text.h"
#include "storage/DataFile.h"

AddressBook::AddressBook(std::istream& in, std::ostream& out, std::string dataPath)
    : input_(in, out), out_(out), dataPath_(std::move(dataPath)) {}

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
    ExtPersonType scratch;
    bool leave = false;
    while (!leave) {
        switch (input_.readMenuOption()) {
            case 1:
                printDepthFirst(out_);
                break;
            case 2:
                printBreadthFirst(out_);
                break;
            case 3:
                printByLastName(input_.readLine("Enter lastname: "), out_);
                break;
            case 4:
                printByMonth(input_.readInteger("Enter month number: "), out_);
                break;
            case 5:
                printByStatus(input_.readLine("Enter status: "), out_);
                break;
            case 6:
                input_.readEntry(scratch);
                insert(scratch);
                break;
            case 7: {
                std::string lastName = input_.readLine("Enter last name: ");
                std::string firstName = input_.readLine("Enter first name: ");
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
