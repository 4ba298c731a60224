// What the forgetful file system saw a program do, in the order it came:
// every operation that changes a file or a directory, and every request to
// make one durable. Reads and lookups change nothing and are not kept.
//
// Files are told apart by the inode number of the backing file, so that
// writes through a descriptor stay with their file across a rename. Paths
// are those of the mount, from its root ("/work/data.txt").
//
// A journal crosses from the file system's process to the test's through a
// pipe: send() and receive() report a broken or short pipe as false.
#ifndef ADDRESSBOOK_TESTS_POWERLOSS_JOURNAL_H
#define ADDRESSBOOK_TESTS_POWERLOSS_JOURNAL_H

#include <cstdint>
#include <string>
#include <vector>

namespace powerloss {

struct Operation {
    enum class Kind : std::uint8_t {
        kCreate,           // path, file, mode: a new file under a new name
        kWrite,            // path, file, offset, bytes
        kTruncate,         // path, file, offset (the new size)
        kChangeMode,       // path, file, mode
        kSyncFile,         // path, file: fsync or fdatasync
        kRename,           // path, target
        kRemove,           // path: unlink
        kMakeDirectory,    // path, mode
        kRemoveDirectory,  // path
        kSyncDirectory,    // path: fsync of the directory
    };

    Kind kind = Kind::kWrite;
    std::string path;
    std::string target;
    std::uint64_t file = 0;
    std::uint64_t offset = 0;
    std::uint32_t mode = 0;
    std::string bytes;
};

using Journal = std::vector<Operation>;

// A one-line account of `operation`, for failure messages.
std::string describe(const Operation& operation);

bool send(int fd, const Journal& journal);
bool receive(int fd, Journal& journal);

}  // namespace powerloss

#endif  // ADDRESSBOOK_TESTS_POWERLOSS_JOURNAL_H
