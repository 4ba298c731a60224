// The data file as a whole: loading every record of it into an entry tree,
// and replacing it with the records of a tree.
//
// A load builds the tree that inserting the records one by one in file
// order builds (RecordReader says how a file is read), so a saved book
// loads back into the same shape. A save writes the records in pre-order,
// node before left subtree before right subtree, each through the entry's
// own print(), and replaces the file as a whole (AtomicFile): a save that
// fails leaves the old file as it was.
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

    bool ok() const { return error.empty(); }
};

// Adds every record of the file at `path` to `tree`. A missing or
// unreadable file is an empty book.
DataFileResult loadDataFile(const std::string& path, EntryTree& tree);

// Replaces the file at `path` with the records of the tree under `root`.
DataFileResult saveDataFile(const std::string& path, const TreeNode* root);

// Writes the records of the subtree under `node` to `out` in pre-order.
void writeRecords(const TreeNode* node, std::ostream& out);

#endif  // ADDRESSBOOK_STORAGE_DATAFILE_H
