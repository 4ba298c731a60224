// The data file of one session: the name the program knows it by, the file
// that name finally leads to through symbolic links, and the session's hold
// on that file's directory, so that no second session loads the book while
// this one may still save it.
//
// The load reads the final target of the links; the save replaces that
// target (its temporary file beside it, renamed over it, the target's
// permission bits kept), so a link stays a link. A link to nothing is an
// empty book whose save creates the file it names.
//
// The hold is taken before the load and given up after a successful save
// or a failed load, so that a session whose save failed keeps its book
// until it saves again; it never outlives the process (BookHold).
#ifndef ADDRESSBOOK_STORAGE_BOOKFILE_H
#define ADDRESSBOOK_STORAGE_BOOKFILE_H

#include <string>
#include <utility>

#include "platform/BookHold.h"
#include "storage/DataFile.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"

class BookFile {
public:
    explicit BookFile(std::string path) : path_(std::move(path)) {}

    // Follows the links and takes the hold. Fails with inUse set when
    // another session holds the book, or with the reason the links could not
    // be followed or the directory not be held.
    DataFileResult hold();

    // hold() unless held already, then loadDataFile() on the target.
    DataFileResult load(EntryTree& tree);

    // hold() unless held already; then refuses a target that may not be
    // replaced (checkReplaceable(): a read-only book), removes the
    // temporary files that killed saves left beside the target, saves
    // (saveDataFile()) and, once saved, gives the hold up.
    DataFileResult save(const TreeNode* root);

    // The file the book is kept in; known once hold() succeeded.
    const std::string& target() const { return target_; }

private:
    std::string path_;
    std::string target_;
    BookHold hold_;
};

#endif  // ADDRESSBOOK_STORAGE_BOOKFILE_H
