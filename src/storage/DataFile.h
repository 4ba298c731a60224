// The book's data file: load it into the entry tree, save the tree over
// it. A name that is a symbolic link (or a chain) is read and replaced at
// its final target, so the link stays a link; a missing file or a link to
// nothing is an empty book whose save creates the file. The session holds
// the book (BookHold, on the target's directory) from the load until a
// save succeeds; another session's hold fails the load with kInUse.
//
// A load never takes what it cannot read whole, or a record the save could
// not write back (DataFileRecords), for a shorter or other book, since the
// save would then destroy what it did not read. A save refuses a target
// that may not be replaced (checkReplaceable()), clears leftovers of
// killed saves and replaces the file whole (AtomicFile). Out of memory
// fails either with "Out of memory".
#ifndef ADDRESSBOOK_STORAGE_DATAFILE_H
#define ADDRESSBOOK_STORAGE_DATAFILE_H

#include <string>
#include <utility>

#include "platform/Files.h"
#include "platform/Status.h"
#include "tree/EntryTree.h"

namespace addressbook {
class DataFile {
public:
    explicit DataFile(std::string path) : path_(std::move(path)) {}

    // Builds the tree that inserting the records in file order builds. On
    // failure `tree` may hold some records and must not be saved.
    Status load(EntryTree& tree);

    Status save(const EntryTree& tree);

private:
    // Follows the links and takes the hold, unless held already.
    Status hold();

    std::string path_;
    std::string target_;
    BookHold hold_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILE_H
