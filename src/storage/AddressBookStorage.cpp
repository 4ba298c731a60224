// The address book's data file: loading it at start and saving it on exit.
#include <fstream>
#include <iostream>
#include <optional>

#include "console/AddressBook.h"
#include "records/PersonType.h"
#include "storage/AtomicFile.h"
#include "storage/PreorderLoad.h"
#include "storage/RecordReader.h"
#include "tree/BulkInsert.h"
#include "tree/TreeWalk.h"

void AddressBook::load() {
    std::filebuf file;
    // A missing or unreadable file reads as an empty book: nothing is read
    // from a buffer that failed to open.
    file.open(dataPath_, std::ios::in);
    // Two readings lay the nodes out in walk order, which makes every walk
    // of a large book much faster; they need an empty tree and a file that
    // can be read again (not a pipe). When they disagree the file changed
    // in between: read it afresh, in one pass.
    if (file.is_open() && root == nullptr &&
        file.pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(std::streamoff(-1))) {
        if (loadInPreorder(*this, file, file)) {
            return;
        }
        file.close();
        file.open(dataPath_, std::ios::in);
    }
    RecordReader records(file);
    BulkInsert entries(*this);
    while (std::optional<ExtPersonType> entry = records.next()) {
        entries.add(std::move(*entry));
    }
}

bool AddressBook::save() {
    AtomicFile file(dataPath_);
    if (file.open()) {
        writeSubtree(root, file.stream());
        if (file.commit()) {
            return true;
        }
    }
    std::cerr << "Error: Could not save " << dataPath_ << ": " << file.error() << std::endl;
    return false;
}

void AddressBook::writeSubtree(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        // Through the virtual call: each record writes its own form.
        const PersonType& person = each.entry;
        person.print(out);
    });
}
