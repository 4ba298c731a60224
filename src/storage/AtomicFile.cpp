/*
 * Builds a file's new content under a temporary name and renames it only when the bytes are on
 * disk. open() stacks a stream on a buffer on the new file; commit() and commitBeside() both run
 * finish(), then rename, then sync the directory. A failed drain, file sync or rename goes through
 * fail(), which discards the temporary file. A non-empty tempName_ marks a file that is still to
 * be removed.
 */
#include "storage/AtomicFile.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace addressbook {
namespace {

constexpr std::string_view kTemporaryInfix = ".addressbook-";
constexpr std::size_t kUniqueLength = 6;  // the characters BookDirectory::createFile() adds
// Names tried beside the target before giving up: far more than a person makes.
constexpr int kBesideAttempts = 1000;

bool isUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string temporaryPrefix(std::string_view targetName) {
    std::string prefix = ".";
    return prefix.append(targetName).append(kTemporaryInfix);
}

}  // namespace

AtomicFile::AtomicFile(const BookDirectory& directory, std::string targetName)
    : directory_(directory), targetName_(std::move(targetName)) {}

AtomicFile::~AtomicFile() { discard(); }

Status AtomicFile::open() {
    if (const Status created =
            directory_.createFile(temporaryPrefix(targetName_), file_, tempName_);
        !created.ok()) {
        return fail("create a temporary file", created);
    }
    // The writer keeps `this`, which stays valid because the class can be neither copied nor
    // moved.
    buffer_ = std::make_unique<OutputBuffer>(
        [this](const char* data, std::size_t size) { return file_.write(data, size); },
        /*flushWrites=*/false);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return {};
}

std::ostream& AtomicFile::stream() { return *stream_; }

Status AtomicFile::finish() {
    // Stops a commit without an open() before it reaches buffer_, which is null until then.
    if (!file_.isOpen()) {
        return Status(Status::Kind::kOther, "the file is not open");
    }
    // Failed writes come to light here: this class never looks at the stream's own state.
    if (const Status drained = buffer_->drain(); !drained.ok()) {
        return fail("write", drained);
    }
    // Ahead of the sync, so that the attributes reach the disk along with the bytes.
    if (const Status kept = directory_.keepAttributes(targetName_, file_); !kept.ok()) {
        return fail("set permissions", kept);
    }
    if (const Status synced = file_.syncToDisk(); !synced.ok()) {
        return fail("flush to disk", synced);
    }
    if (const Status closed = file_.close(); !closed.ok()) {
        return fail("close", closed);
    }
    return {};
}

Status AtomicFile::syncDirectory() {
    // The rename is durable only once the directory is on disk too.
    if (const Status synced = directory_.sync(); !synced.ok()) {
        // Not through fail(): the rename stands and nothing is left to discard. The separate kind
        // lets DataFile::save() treat the book as saved.
        return Status(Status::Kind::kUnconfirmed, synced.reason());
    }
    return {};
}

Status AtomicFile::commit() {
    if (Status finished = finish(); !finished.ok()) {
        return finished;
    }
    if (const Status renamed = directory_.replace(tempName_, targetName_); !renamed.ok()) {
        return fail("rename", renamed);
    }
    // The file no longer goes by this name, so the destructor must not remove anything under it.
    tempName_.clear();
    return syncDirectory();
}

Status AtomicFile::commitBeside(std::string& name) {
    if (Status finished = finish(); !finished.ok()) {
        return finished;
    }
    for (int attempt = 1; attempt <= kBesideAttempts; ++attempt) {
        // Made afresh from `name` each time, so that the third try is "x-3" and not "x-2-3".
        std::string candidate = name;
        if (attempt > 1) {
            candidate.append("-").append(std::to_string(attempt));
        }
        const Status renamed = directory_.rename(tempName_, candidate);
        if (renamed.ok()) {
            tempName_.clear();
            name = std::move(candidate);
            return syncDirectory();
        }
        // Only a taken name is worth another try; the rename itself is the test, so no earlier
        // check can go stale.
        if (renamed.kind() != Status::Kind::kExists) {
            return fail("rename", renamed);
        }
    }
    return fail("rename", Status(Status::Kind::kExists, "every name is taken"));
}

bool AtomicFile::isTemporaryName(std::string_view name, std::string_view targetName) {
    const std::string prefix = temporaryPrefix(targetName);
    // For "book.txt" the prefix has 22 characters, so a match has 28. The length is tested first,
    // which keeps the iterator below within the name.
    return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       isUniqueCharacter);
}

// Call this before opening a temporary file for the same target: one still being written matches
// as well.
void AtomicFile::removeLeftovers(const BookDirectory& directory, const std::string& targetName) {
    std::vector<std::string> names;
    if (!directory.list(names).ok()) {
        return;
    }
    for (const std::string& name : names) {
        if (isTemporaryName(name, targetName) && directory.isOwnRegularFile(name)) {
            (void)directory.remove(name);
        }
    }
}

Status AtomicFile::fail(const char* what, const Status& status) {
    discard();
    return Status(status.kind(), std::string(what) + ": " + status.reason());
}

void AtomicFile::discard() noexcept {
    // The stream uses the buffer and the buffer's writer uses file_, so they go in that order.
    stream_.reset();
    buffer_.reset();
    // Nobody is left to hear of a failure here, and in the destructor not
    // even its reason (a string that may not fit in memory) may escape.
    try {
        if (file_.isOpen()) {
            (void)file_.close();
        }
    } catch (...) {
    }
    // A try of its own, so that an exception from closing does not skip the removal.
    try {
        if (!tempName_.empty()) {
            (void)directory_.remove(tempName_);
        }
    } catch (...) {
    }
    tempName_.clear();
}
}  // namespace addressbook
