// What a power cut may leave of one directory, worked out from a journal
// (journal.h) under the cautious reading of POSIX that careful programs
// assume:
//   - a file's data (its writes, truncations and mode) becomes durable only
//     when that file is fsynced (or fdatasynced);
//   - a directory entry (a file created, renamed or removed) becomes
//     durable only when the directory is fsynced;
//   - until then, any prefix of the directory's changes may survive, in
//     order, and each file's unsynced changes may survive not at all,
//     wholly, in part (up to half their bytes, which tears a write) or as
//     zeros over their length.
// Feed it the journal one operation at a time; after each, survivors()
// lists every state a cut at that instant may leave.
#ifndef ADDRESSBOOK_TESTS_POWERLOSS_DURABILITY_H
#define ADDRESSBOOK_TESTS_POWERLOSS_DURABILITY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "journal.h"

namespace powerloss {

struct File {
    std::string bytes;
    std::uint32_t mode = 0644;

    bool operator==(const File&) const = default;
};

// `file` as the write, truncation or mode change `operation` leaves it
// (any other operation leaves it as it is).
void change(File& file, const Operation& operation);

// A directory's files by name.
using Contents = std::map<std::string, File>;

// One state a power cut may leave, and which of the model's choices gave it.
struct Survivor {
    Contents files;
    std::string how;
};

class Durability {
public:
    // `directory` is the modelled directory's path in the journal
    // ("/work"); `initial` its files before the first operation, all of
    // them durable, by inode number.
    Durability(std::string directory, const std::map<std::uint64_t, Contents::value_type>& initial);

    // Takes in the next operation. Operations outside the directory are
    // none of its business and are ignored; one inside it that the model
    // cannot follow (a subdirectory, a rename across its border) is kept
    // in unfollowed().
    void apply(const Operation& operation);

    // Every distinct state a power cut now may leave.
    std::vector<Survivor> survivors() const;

    // The operations the model could not follow, described.
    const std::vector<std::string>& unfollowed() const { return unfollowed_; }

private:
    struct Inode {
        File durable;
        std::vector<Operation> pending;  // writes, truncations, mode changes
    };

    // The name of `path` in the directory, or empty when it is elsewhere;
    // a path deeper inside counts as unfollowed.
    std::string nameOf(const std::string& path, const Operation& operation);
    // True when `path` names a file outside the directory: an inode number
    // the backing file system gave again after one of the directory's
    // files went. No path at all is a file removed while open.
    bool elsewhere(const std::string& path) const;
    // Changes `names` as the creation, rename or removal `named` does.
    void rename(std::map<std::string, std::uint64_t>& names, const Operation& named) const;

    std::string directory_;
    std::map<std::uint64_t, Inode> inodes_;
    std::map<std::string, std::uint64_t> durableNames_;
    std::vector<Operation> pendingNames_;  // creations, renames, removals
    std::vector<std::string> unfollowed_;
};

}  // namespace powerloss

#endif  // ADDRESSBOOK_TESTS_POWERLOSS_DURABILITY_H
