// The book's data file: load it into the entry tree, save the tree over
// it. Links (chains too) are followed, so the save replaces the final target
// and a link stays a link; a missing file or a dangling link is an empty
// book. From the load until a save succeeds the session holds the book
// (BookHold on the target's directory); another session's hold fails the
// load with kInUse. A load fails rather than take a shorter or other book
// than the file holds (DataFileBytes, DataFileRecords), or only one of two
// records of one name key: the save would destroy the rest. A save refuses
// a target checkReplaceable() rejects, clears leftovers of killed saves and
// replaces the file whole (AtomicFile). Out of memory fails either with
// "Out of memory".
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
