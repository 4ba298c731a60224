// The data file as a whole: loading every record of it into an entry tree,
// and replacing it with the records of a tree.
//
// A load builds the tree that inserting the records one by one in file
// order builds (BookRecords says how a file is read), so a saved book
// loads back into the same shape. A save writes the records in pre-order,
// node before left subtree before right subtree, each through the entry's
// own print(), and replaces the file as a whole (AtomicFile): a save that
// fails leaves the old file as it was.
//
// A load never takes a file it cannot read whole for an empty or shorter
// book, since the save would then destroy what it did not read: a file
// that cannot be opened, is not a regular file (opening never waits on a
// FIFO or device), fails to read before its end, holds more records after
// the empty line that ends the book, holds a record the save could not
// write back as it was read (a name line of three words, a date line with
// a word on it), or does not fit in memory is a failed load. Only a
// missing file is an empty book.
#ifndef ADDRESSBOOK_STORAGE_DATAFILE_H
#define ADDRESSBOOK_STORAGE_DATAFILE_H

#include <ostream>
#include <string>

#include "tree/EntryTree.h"
#include "tree/TreeNode.h"

// What a load or a save came to.
struct DataFileResult {
    // Empty on success; otherwise the step that failed and the system's
    // reason, for the user ("rename: Permission denied").
    std::string error;
    // The book is held by another session (see BookFile); `error` says so.
    bool inUse = false;

    bool ok() const { return error.empty(); }
};

// Adds every record of the file at `path` to `tree`. A missing file is an
// empty book. On failure `tree` may hold some of the records and should
// not be saved.
DataFileResult loadDataFile(const std::string& path, EntryTree& tree);

// Replaces the file at `path` with the records of the tree under `root`.
// Running out of memory is a failed save like any other.
DataFileResult saveDataFile(const std::string& path, const TreeNode* root);

// Writes the records of the subtree under `node` to `out` in pre-order.
void writeRecords(const TreeNode* node, std::ostream& out);

#endif  // ADDRESSBOOK_STORAGE_DATAFILE_H
