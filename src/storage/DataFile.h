// The book's data file and what a session does to it: load it into the
// entry tree, and replace it with the tree's records.
//
// The file is found by its name; when that is a symbolic link, or a chain
// of them, the load reads the final target and the save replaces it (its
// temporary file beside it, renamed over it, the target's permission bits
// kept), so a link stays a link. A link to nothing, like a missing file,
// is an empty book whose save creates the file.
//
// A session holds the book (BookHold on the target's directory) from the
// load until a save succeeds, so that no second session loads a book this
// one may still save; another session's hold fails the load with
// Status::Kind::kInUse.
//
// A load builds the tree that inserting the records one by one in file
// order builds, so a saved book loads back into the same shape. It never
// takes a file it cannot read whole, or one with a record the save could
// not write back (DataFileRecords), for a shorter or other book, since the
// save would then destroy what it did not read: such a file fails the
// load, and so does one that cannot be opened, is not a regular file
// (opening never waits on a FIFO or device) or does not fit in memory.
//
// A save refuses a target that may not be replaced (checkReplaceable()),
// removes the temporary files that killed saves left, and replaces the file
// as a whole (AtomicFile): a save that fails leaves the old file as it was.
// Running out of memory fails either operation with "Out of memory".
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

    // Adds every record of the file to `tree`. On failure `tree` may hold
    // some of the records and must not be saved.
    Status load(EntryTree& tree);

    // Replaces the file with the records of `tree`, in pre-order.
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
