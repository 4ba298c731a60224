#include "storage/AtomicFile.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace addressbook {
namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // the characters NewFile::create() adds

bool isUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

AtomicFile::~AtomicFile() { discard(); }

Status AtomicFile::open() {
    const std::string prefix = targetPath_ + std::string(kTemporaryInfix);
    if (const Status created = file_.create(prefix, tempPath_); !created.ok()) {
        return fail("create a temporary file", created);
    }
    buffer_ = std::make_unique<OutputBuffer>(
        [this](const char* data, std::size_t size) { return file_.write(data, size); },
        /*flushWrites=*/false);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return {};
}

std::ostream& AtomicFile::stream() { return *stream_; }

Status AtomicFile::commit() {
    if (!file_.isOpen()) {
        return Status(Status::Kind::kOther, "the file is not open");
    }
    if (const Status drained = buffer_->drain(); !drained.ok()) {
        return fail("write", drained);
    }
    if (!stream_->good()) {
        // A writer failed without a failed write (a record's formatting threw).
        return fail("write", Status(Status::Kind::kOther, "the records were not all written"));
    }
    const unsigned mode = permissionsOf(targetPath_).value_or(newFilePermissions());
    if (const Status set = file_.setPermissions(mode); !set.ok()) {
        return fail("set permissions", set);
    }
    if (const Status synced = file_.syncToDisk(); !synced.ok()) {
        return fail("flush to disk", synced);
    }
    if (const Status closed = file_.close(); !closed.ok()) {
        return fail("close", closed);
    }
    if (const Status renamed = renameFile(tempPath_, targetPath_); !renamed.ok()) {
        return fail("rename", renamed);
    }
    tempPath_.clear();
    // The rename is durable only once the directory is on disk too.
    if (const Status synced = syncDirectory(directoryOf(targetPath_)); !synced.ok()) {
        return fail("flush the directory", synced);
    }
    return {};
}

bool AtomicFile::isTemporaryName(std::string_view name, std::string_view targetName) {
    const std::size_t unique = targetName.size() + kTemporaryInfix.size();
    return name.size() == unique + kUniqueLength && name.starts_with(targetName) &&
           name.substr(targetName.size()).starts_with(kTemporaryInfix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(unique), name.end(),
                       isUniqueCharacter);
}

void AtomicFile::removeLeftovers(const std::string& targetPath) {
    const std::string directory = directoryOf(targetPath);
    const std::string targetName = fileNameOf(targetPath);
    std::vector<std::string> names;
    if (!listDirectory(directory, names).ok()) {
        return;
    }
    for (const std::string& name : names) {
        if (isTemporaryName(name, targetName)) {
            std::string path = directory;
            (void)removeFile(path.append("/").append(name));
        }
    }
}

Status AtomicFile::fail(const char* what, const Status& status) {
    discard();
    return Status(status.kind(), std::string(what) + ": " + status.reason());
}

void AtomicFile::discard() noexcept {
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
    try {
        if (!tempPath_.empty()) {
            (void)removeFile(tempPath_);
        }
    } catch (...) {
    }
    tempPath_.clear();
}
}  // namespace addressbook
