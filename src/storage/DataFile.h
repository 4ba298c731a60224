// The book's data file: load it into the entry tree, save the tree over it.
// Links (chains too) are followed to the final target; the load opens the
// book through the system, so a link it refuses to follow is refused. From
// the load to the end of the session the target's directory is held
// (BookDirectory): another session's hold fails the load with kInUse, and
// every later step happens in that directory, wherever it is moved. A load
// fails rather than take a shorter or other book than the file holds
// (DataFileBytes, DataFileRecords), or only one of two records of one name
// key: the save would destroy the rest.
//
// The load notes the target's FileStamp. A save compares: when another
// program changed, created or deleted the file since, the save fails with
// kChanged and writes nothing, unless the caller accepts the change it was
// last told of. A save clears the leftovers of killed saves and replaces the
// file whole, keeping what it carried (AtomicFile). Out of memory fails
// either with "Out of memory".
#ifndef ADDRESSBOOK_STORAGE_DATAFILE_H
#define ADDRESSBOOK_STORAGE_DATAFILE_H

#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Status.h"
#include "tree/EntryTree.h"

namespace addressbook {
class DataFile {
public:
    explicit DataFile(std::string path);

    // Builds the tree that inserting the records in file order builds. On
    // failure `tree` may hold some records and must not be saved.
    Status load(EntryTree& tree);

    // Why a save would be refused for lack of permission, noted before any
    // change is made; success when none is known.
    Status checkSaveable() const;

    // Replaces the file with the tree's records. With `acceptSeenChange`, a
    // file that is as the last kChanged found it is replaced too.
    Status save(const EntryTree& tree, bool acceptSeenChange);

    // Writes the tree's records to a new file beside the target, named
    // "<target>.unsaved-YYYYMMDD-HHMMSS" (local time; "-2" and so on added
    // when taken), and sets `path` to it as seen from the working directory at
    // the load. The target stays as it is.
    Status saveBeside(const EntryTree& tree, std::string& path);

private:
    // Follows the links and opens the target's directory, unless open.
    Status openDirectory();

    std::string path_;
    std::string directoryPath_;  // of the final target, as the load found it
    std::string name_;           // the final target's name in it
    BookDirectory directory_;
    FileStamp loaded_;               // the target at the load
    std::optional<FileStamp> seen_;  // the target when a save last failed with kChanged
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_STORAGE_DATAFILE_H
