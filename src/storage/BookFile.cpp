/*
 * Ties a session's load and save to a hold on the directory of the book's final target. Both go
 * through hold(), which also sets target_, the path they then work on.
 */
#include "storage/BookFile.h"

#include "platform/FileSystem.h"
#include "platform/Links.h"
#include "storage/AtomicFile.h"

DataFileResult BookFile::hold() {
    // While the hold lasts the links are not followed again, so a link redirected after the load
    // does not move the save.
    if (hold_.held()) {
        return {};
    }
    if (const Status resolved = resolveLinks(path_, target_); !resolved.ok()) {
        return {resolved.reason()};
    }
    // The directory of the final target, where the save renames: two names
    // for one book (a link and its target) meet there.
    const Status held = hold_.acquire(directoryOf(target_));
    if (held.kind() == Status::Kind::kInUse) {
        return {"in use by another session", true};
    }
    if (!held.ok()) {
        return {"cannot hold its directory: " + held.reason()};
    }
    return {};
}

DataFileResult BookFile::load(EntryTree& tree) {
    DataFileResult result = hold();
    if (result.ok()) {
        result = loadDataFile(target_, tree);
    }
    if (!result.ok()) {
        hold_.release();
    }
    return result;
}

DataFileResult BookFile::save(const TreeNode* root) {
    DataFileResult result = hold();
    if (!result.ok()) {
        return result;
    }
    if (const Status replaceable = checkReplaceable(target_); !replaceable.ok()) {
        return {replaceable.reason()};
    }
    // Done under the hold, so that no other session holding the book can be writing one of these.
    AtomicFile::removeLeftovers(target_);
    result = saveDataFile(target_, root);
    if (result.ok()) {
        hold_.release();
    }
    return result;
}
