/*
 * Loads the book from its file and saves it back, refusing at first to overwrite a file that
 * changed in between. openDirectory() follows the links and opens the directory, which stays open
 * from a successful load to a successful save. load() keeps the file's stamp in loaded_; save()
 * compares it with the current one before an AtomicFile replaces the file. saveBeside() writes to
 * a new name instead and skips that comparison.
 */
#include "storage/DataFile.h"

#include <ctime>
#include <new>
#include <optional>
#include <utility>

#include "platform/FileSystem.h"
#include "storage/AtomicFile.h"
#include "storage/DataFileBytes.h"
#include "storage/DataFileRecords.h"

namespace addressbook {
namespace {

const Status kOutOfMemory(Status::Kind::kOther, "Out of memory");

Status readRecords(ReadableFile& file, EntryTree& tree) {
    try {
        // Declared ahead of `records`, which is built on its text, so that it outlives them.
        DataFileBytes bytes;
        if (Status read = bytes.read(file); !read.ok()) {
            return read;
        }
        const DataFileRecords records(bytes.text());
        // Checked before the insert, so that a malformed file adds nothing to the tree.
        if (!records.fault().empty()) {
            return Status(Status::Kind::kOther, records.fault());
        }
        if (const std::optional<EntrySource::Repeat> repeat = tree.insertAll(records)) {
            return Status(Status::Kind::kOther, records.repeatFault(*repeat));
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return {};
}

// Writes the tree's records through `file` and commits it with `commit`.
template <typename Commit>
Status writeTree(AtomicFile& file, const EntryTree& tree, Commit commit) {
    try {
        if (Status opened = file.open(); !opened.ok()) {
            return opened;
        }
        // No outcome is looked at here: a failed write is reported by the commit.
        tree.writeRecords(file.stream());
        return commit();
    } catch (const std::bad_alloc&) {
        // The AtomicFile discards its temporary file when it goes.
        return kOutOfMemory;
    }
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    // Stays empty if localtime() gives null. The stamp takes 15 characters for a four-digit year,
    // well within the room.
    char text[32] = "";
    if (const std::tm* local = std::localtime(&now)) {
        (void)std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
    }
    return text;
}

}  // namespace

DataFile::DataFile(std::string path) : path_(std::move(path)) {}

Status DataFile::openDirectory() {
    // The names found first are kept while the directory is open, so a link redirected after the
    // load does not redirect the save.
    if (directory_.isOpen()) {
        return {};
    }
    std::string target;
    if (Status resolved = resolveLinks(path_, target); !resolved.ok()) {
        return resolved;
    }
    directoryPath_ = directoryOf(target);
    name_ = fileNameOf(target);
    // The final target's directory, where the save renames: a link and its target meet there.
    Status opened = directory_.open(directoryPath_);
    if (opened.ok() || opened.kind() == Status::Kind::kInUse) {
        return opened;
    }
    return Status(opened.kind(), "cannot hold its directory: " + opened.reason());
}

Status DataFile::load(EntryTree& tree) {
    if (Status opened = openDirectory(); !opened.ok()) {
        return opened;
    }
    ReadableFile file;
    Status loaded = file.open(path_);
    if (loaded.kind() == Status::Kind::kNotFound) {
        return {};  // no book yet: an empty one, and a file made since is a change
    }
    if (loaded.ok()) {
        // Stamped before the records are read, so that a change made during the reading can still
        // show up in save().
        loaded = directory_.stamp(name_, loaded_);
    }
    // open() followed path_ on its own, apart from the entry just stamped. Unless both are one
    // file, loaded_ would describe a file other than the one read.
    if (loaded.ok() && !loaded_.sameFileAs(file.stamp())) {
        loaded = Status(Status::Kind::kOther, "it was replaced while being opened");
    }
    if (loaded.ok()) {
        loaded = readRecords(file, tree);
    }
    if (!loaded.ok()) {
        directory_.close();
    }
    return loaded;
}

Status DataFile::checkSaveable() const {
    // Ok with no directory open means only that nothing was checked; save() makes the check
    // itself.
    return directory_.isOpen() ? directory_.checkReplaceable(name_) : Status();
}

Status DataFile::save(const EntryTree& tree, bool acceptSeenChange) {
    // Asked before openDirectory(), after which the answer would be true in either case.
    const bool loaded = directory_.isOpen();
    if (Status opened = openDirectory(); !opened.ok()) {
        return opened;
    }
    FileStamp now;
    if (Status stamped = directory_.stamp(name_, now); !stamped.ok()) {
        return stamped;
    }
    if (!loaded) {
        loaded_ = now;  // never loaded: nothing to compare with
    }
    // Say A was loaded and the file is now B: the first save notes B and fails. A second one with
    // acceptSeenChange goes ahead if the file is still B; if it has become C, it fails again and
    // notes C.
    if (now != loaded_ && !(acceptSeenChange && seen_ == now)) {
        seen_ = now;
        return Status(Status::Kind::kChanged, "changed by another program since it was loaded");
    }
    if (Status replaceable = directory_.checkReplaceable(name_); !replaceable.ok()) {
        return replaceable;
    }
    AtomicFile::removeLeftovers(directory_, name_);
    AtomicFile file(directory_, name_);
    Status saved = writeTree(file, tree, [&file] { return file.commit(); });
    // Unconfirmed counts as saved, since the rename is done. After other failures the directory
    // stays open, so that a retry still compares with loaded_.
    if (saved.ok() || saved.kind() == Status::Kind::kUnconfirmed) {
        directory_.close();
    }
    return saved;
}

Status DataFile::saveBeside(const EntryTree& tree, std::string& path) {
    if (Status opened = openDirectory(); !opened.ok()) {
        return opened;
    }
    AtomicFile::removeLeftovers(directory_, name_);
    std::string name;
    AtomicFile file(directory_, name_);
    // The name is made inside writeTree()'s try, so running out of memory here is reported as a
    // status too.
    Status saved = writeTree(file, tree, [&] {
        name = name_ + ".unsaved-" + localTimeStamp();
        return file.commitBeside(name);
    });
    // Put together after the commit, because commitBeside() may have added a suffix such as "-2"
    // to `name`.
    path = directoryPath_ == "." ? name : directoryPath_ + "/" + name;
    if (saved.ok() || saved.kind() == Status::Kind::kUnconfirmed) {
        directory_.close();
    }
    return saved;
}
}  // namespace addressbook
