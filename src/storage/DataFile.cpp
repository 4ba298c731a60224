#include "storage/DataFile.h"

#include <new>
#include <optional>

#include "platform/FileSystem.h"
#include "storage/AtomicFile.h"
#include "storage/DataFileBytes.h"
#include "storage/DataFileRecords.h"

namespace addressbook {
namespace {

const Status kOutOfMemory(Status::Kind::kOther, "Out of memory");

Status readRecords(const std::string& path, EntryTree& tree) {
    ReadableFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        // No book yet: an empty one.
        return opened.kind() == Status::Kind::kNotFound ? Status() : opened;
    }
    try {
        DataFileBytes bytes;
        if (Status read = bytes.read(file); !read.ok()) {
            return read;
        }
        const DataFileRecords records(bytes.text());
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

}  // namespace

Status DataFile::hold() {
    if (hold_.held()) {
        return {};
    }
    if (Status resolved = resolveLinks(path_, target_); !resolved.ok()) {
        return resolved;
    }
    // The final target's directory, where the save renames: a link and its target meet there.
    Status held = hold_.acquire(directoryOf(target_));
    if (held.ok() || held.kind() == Status::Kind::kInUse) {
        return held;
    }
    return Status(held.kind(), "cannot hold its directory: " + held.reason());
}

Status DataFile::load(EntryTree& tree) {
    Status loaded = hold();
    if (loaded.ok()) {
        loaded = readRecords(target_, tree);
    }
    if (!loaded.ok()) {
        hold_.release();
    }
    return loaded;
}

Status DataFile::save(const EntryTree& tree) {
    if (Status held = hold(); !held.ok()) {
        return held;
    }
    if (Status replaceable = checkReplaceable(target_); !replaceable.ok()) {
        return replaceable;
    }
    AtomicFile::removeLeftovers(target_);
    Status saved;
    try {
        AtomicFile file(target_);
        saved = file.open();
        if (saved.ok()) {
            tree.writeRecords(file.stream());
            saved = file.commit();
        }
    } catch (const std::bad_alloc&) {
        // The AtomicFile is gone by now, and its temporary file with it.
        saved = kOutOfMemory;
    }
    if (saved.ok()) {
        hold_.release();
    }
    return saved;
}
}  // namespace addressbook
