#include "storage/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <streambuf>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LineEnd.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // the characters NewFile::create() adds

bool isUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// A stream buffer over the temporary file. sync() is left a no-op on
// purpose: a record flushes every line, and a write per line would cost a
// system call each; commit() drains the buffer instead.
class AtomicFile::Buffer : public std::streambuf {
public:
    explicit Buffer(NewFile& file)
        : file_(file), space_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
        resetSpace();
    }

    // Writes out what is buffered. The failure of this or of any earlier
    // write, which is kept.
    Status drain() {
        if (!failed_.ok()) {
            return failed_;
        }
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        resetSpace();
        if constexpr (kLineEndHasCarriageReturn) {
            failed_ = writeLineEnds(space_.get(), size);
        } else {
            failed_ = file_.write(space_.get(), size);
        }
        return failed_;
    }

protected:
    // A piece that fits goes straight into the space, without the general
    // version's loop: a save runs 13% fewer instructions (callgrind, 10^5
    // entries), with eight lines per record.
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        if (size > epptr() - pptr()) {
            return std::streambuf::xsputn(text, size);
        }
        std::memcpy(pptr(), text, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }

    int_type overflow(int_type c) override {
        if (!drain().ok()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    void resetSpace() { setp(space_.get(), space_.get() + kBufferSize); }

    // Writes the bytes with each newline as the platform's line end, in one
    // write per block.
    Status writeLineEnds(const char* data, std::size_t size) {
        text_.clear();
        text_.reserve(2 * size);
        for (const char* end = data + size; data != end; ++data) {
            if (*data == '\n') {
                text_.append(kLineEnd);
            } else {
                text_.push_back(*data);
            }
        }
        return file_.write(text_.data(), text_.size());
    }

    NewFile& file_;
    // Left uninitialised: a small book touches only the pages it fills.
    std::unique_ptr<char[]> space_;
    std::string text_;  // a block with its line ends expanded, where they are two bytes
    Status failed_;
};

AtomicFile::AtomicFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    const std::string prefix = targetPath_ + std::string(kTemporaryInfix);
    if (const Status created = file_.create(prefix, tempPath_); !created.ok()) {
        return fail("create a temporary file", created);
    }
    buffer_ = std::make_unique<Buffer>(file_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

std::ostream& AtomicFile::stream() { return *stream_; }

bool AtomicFile::commit() {
    if (!file_.isOpen()) {
        return false;
    }
    if (const Status drained = buffer_->drain(); !drained.ok()) {
        return fail("write", drained);
    }
    if (!stream_->good()) {
        // A writer that failed without a failed write, such as a record
        // whose formatting threw: the file would be incomplete.
        return fail("write", Status(Status::Kind::kOther, "the records were not all written"));
    }
    // The bits of the file it replaces, or, if there is none yet, those that
    // creating it would give under the umask.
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
    return true;
}

bool AtomicFile::isTemporaryName(std::string_view name, std::string_view targetName) {
    if (name.size() != targetName.size() + kTemporaryInfix.size() + kUniqueLength ||
        !name.starts_with(targetName)) {
        return false;
    }
    name.remove_prefix(targetName.size());
    if (!name.starts_with(kTemporaryInfix)) {
        return false;
    }
    name.remove_prefix(kTemporaryInfix.size());
    return std::all_of(name.begin(), name.end(), isUniqueCharacter);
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

bool AtomicFile::fail(const char* what, const Status& status) {
    error_ = std::string(what) + ": " + status.reason();
    discard();
    return false;
}

void AtomicFile::discard() noexcept {
    stream_.reset();
    buffer_.reset();
    // The file is being thrown away, so a failure to close or remove it has
    // no one to be reported to; and the destructor runs this, where even
    // the failure's reason, a string that may not fit in memory, must not
    // escape.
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
