// Runs a pass-through FUSE file system in a forked process and journals the writes, truncations,
// syncs, and name and mode changes made through it. The constructor forks the layer and waits on
// the results pipe for a one-operation message, empty on success or holding an error. In the
// layer, handlers carry out each request on the backing directory and record it once it has
// succeeded. Closing the control pipe ends the layer, which unmounts and sends its journal back.
// The macro has to come before fuse.h, which chooses its interface by it.
#define FUSE_USE_VERSION 31

#include "forgetful_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace powerloss {

namespace {

// The layer's process: the backing directory and what it has journaled.
struct Layer {
    int backing = -1;
    pid_t unjournaled = -1;  // the test's own process
    Journal journal;
    // Open directories by descriptor, which is the handle the kernel holds
    // for each, as for a file.
    std::map<std::uint64_t, DIR*> directories;
};

// Works only while libfuse is handling a request, when the context is set. The pointer is the one
// given to fuse_new() and handed on by start().
Layer& layer() { return *static_cast<Layer*>(fuse_get_context()->private_data); }

// Requests from the test process itself are served but leave no trace in the journal; those from a
// program it starts have another pid and are recorded.
bool journaled() { return fuse_get_context()->pid != layer().unjournaled; }

// An operation of `kind` on the file or directory `path`.
Operation operation(Operation::Kind kind, const std::string& path, std::uint64_t file = 0) {
    Operation made;
    made.kind = kind;
    made.path = path;
    made.file = file;
    return made;
}

// Handlers call this only after the backing call succeeded, so the journal holds what happened,
// not what was asked for. Requests are served one at a time on one thread, so their order is the
// journal's order and no lock is needed.
void record(Operation operation) {
    if (journaled()) {
        layer().journal.push_back(std::move(operation));
    }
}

// The path libfuse gives an operation on an open file, which is none
// once that file has been removed.
std::string pathOf(const char* path) { return path != nullptr ? path : ""; }

// The backing file's name for a path of the mount.
const char* relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int backing() { return layer().backing; }

// libfuse expects errors as negative errno values. Call it straight after the failing call, before
// anything else can overwrite errno.
int failure() { return -errno; }

std::uint64_t inodeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

// Looks at a symbolic link itself, not at its target. Gives 0 when there is no such name.
std::uint64_t inodeAt(const char* path) {
    struct stat info {};
    return ::fstatat(backing(), relative(path), &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_ino : 0;
}

// The handle is the backing descriptor, stored by openFile(), createFile() or openDirectory().
int descriptor(const fuse_file_info* file) { return static_cast<int>(file->fh); }

DIR* directory(const fuse_file_info* file) { return layer().directories.at(file->fh); }

// What this returns becomes the context's private data, so it has to pass on the same pointer or
// layer() would break.
void* start(fuse_conn_info*, fuse_config* config) {
    // Bypasses the kernel's page cache, so a program's write reaches writeFile() when it is made
    // instead of at some later writeback.
    config->direct_io = 1;
    // Names as the backing directory has them, at every lookup.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // A removed file that is still open goes at once, as on a disk,
    // instead of being hidden under a name of libfuse's own.
    config->hard_remove = 1;
    // Programs see the backing files' own inode numbers, the same ones the journal carries.
    config->use_ino = 1;
    return fuse_get_context()->private_data;
}

int getAttributes(const char* path, struct stat* info, fuse_file_info* file) {
    // An open descriptor is preferred to the path because it still reaches a file that was removed
    // while open, when there may be no path.
    const int done = file != nullptr
                         ? ::fstat(descriptor(file), info)
                         : ::fstatat(backing(), relative(path), info, AT_SYMLINK_NOFOLLOW);
    return done == 0 ? 0 : failure();
}

int readLink(const char* path, char* text, std::size_t size) {
    // readlinkat() does not terminate the text, so one byte is held back for the terminator; a
    // longer target is cut.
    const ssize_t length = ::readlinkat(backing(), relative(path), text, size - 1);
    if (length < 0) {
        return failure();
    }
    text[length] = '\0';
    return 0;
}

int makeDirectory(const char* path, mode_t mode) {
    if (::mkdirat(backing(), relative(path), mode) != 0) {
        return failure();
    }
    Operation made = operation(Operation::Kind::kMakeDirectory, path);
    made.mode = mode;
    record(std::move(made));
    return 0;
}

int removeFile(const char* path) {
    // Read before the unlink, after which the name no longer leads to the inode.
    const std::uint64_t inode = inodeAt(path);
    if (::unlinkat(backing(), relative(path), 0) != 0) {
        return failure();
    }
    record(operation(Operation::Kind::kRemove, path, inode));
    return 0;
}

int removeDirectory(const char* path) {
    if (::unlinkat(backing(), relative(path), AT_REMOVEDIR) != 0) {
        return failure();
    }
    record(operation(Operation::Kind::kRemoveDirectory, path));
    return 0;
}

int renameFile(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) {
        return -EINVAL;  // RENAME_EXCHANGE and RENAME_NOREPLACE are not modelled
    }
    // Taken under the old name, which is gone once the rename succeeds.
    const std::uint64_t inode = inodeAt(from);
    if (::renameat(backing(), relative(from), backing(), relative(to)) != 0) {
        return failure();
    }
    Operation made = operation(Operation::Kind::kRename, from, inode);
    made.target = to;
    record(std::move(made));
    return 0;
}

int changeMode(const char* path, mode_t mode, fuse_file_info* file) {
    const int done = file != nullptr ? ::fchmod(descriptor(file), mode)
                                     : ::fchmodat(backing(), relative(path), mode, 0);
    if (done != 0) {
        return failure();
    }
    const std::uint64_t inode = file != nullptr ? inodeOf(descriptor(file)) : inodeAt(path);
    Operation made = operation(Operation::Kind::kChangeMode, pathOf(path), inode);
    made.mode = mode;
    record(std::move(made));
    return 0;
}

// Ownership goes to the backing file but not into the journal: the model's File holds only bytes
// and mode.
int changeOwner(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
    const int done = file != nullptr
                         ? ::fchown(descriptor(file), user, group)
                         : ::fchownat(backing(), relative(path), user, group, AT_SYMLINK_NOFOLLOW);
    return done == 0 ? 0 : failure();
}

int truncateFile(const char* path, off_t size, fuse_file_info* file) {
    // Without an open file one is opened just for this call, since both the truncation and the
    // inode lookup need a descriptor. It is closed again below; a descriptor that came with the
    // request is left open.
    int fd = file != nullptr ? descriptor(file) : ::openat(backing(), relative(path), O_WRONLY);
    if (fd < 0) {
        return failure();
    }
    const int done = ::ftruncate(fd, size);
    // Saved at once, because fstat() and close() may change errno before it is returned.
    const int error = errno;
    const std::uint64_t inode = inodeOf(fd);
    if (file == nullptr) {
        ::close(fd);
    }
    if (done != 0) {
        return -error;
    }
    Operation made = operation(Operation::Kind::kTruncate, pathOf(path), inode);
    // For a truncation the offset carries the new length, which is how changePart() reads it.
    made.offset = static_cast<std::uint64_t>(size);
    record(std::move(made));
    return 0;
}

int openFile(const char* path, fuse_file_info* file) {
    const int fd = ::openat(backing(), relative(path), file->flags);
    if (fd < 0) {
        return failure();
    }
    file->fh = static_cast<std::uint64_t>(fd);
    // An open with O_TRUNC changes the file's data without going through truncateFile(), so the
    // truncation is journaled here.
    if ((file->flags & O_TRUNC) != 0) {
        record(operation(Operation::Kind::kTruncate, path, inodeOf(fd)));
    }
    return 0;
}

int createFile(const char* path, mode_t mode, fuse_file_info* file) {
    const int fd = ::openat(backing(), relative(path), file->flags | O_CREAT, mode);
    if (fd < 0) {
        return failure();
    }
    file->fh = static_cast<std::uint64_t>(fd);
    Operation made = operation(Operation::Kind::kCreate, path, inodeOf(fd));
    // The model gives the new file this mode as its durable one, before any sync.
    made.mode = mode;
    record(std::move(made));
    return 0;
}

int readFile(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    const ssize_t done = ::pread(descriptor(file), buffer, size, offset);
    return done >= 0 ? static_cast<int>(done) : failure();
}

int writeFile(const char* path, const char* bytes, std::size_t size, off_t offset,
              fuse_file_info* file) {
    const ssize_t done = ::pwrite(descriptor(file), bytes, size, offset);
    if (done < 0) {
        return failure();
    }
    Operation made = operation(Operation::Kind::kWrite, pathOf(path), inodeOf(descriptor(file)));
    made.offset = static_cast<std::uint64_t>(offset);
    // pwrite() may write less than asked, so only the bytes that reached the file are journaled,
    // and the same count goes back to the program. If 1000 of 4096 bytes were written, the journal
    // gets 1000. The bytes are copied because the buffer belongs to the request.
    made.bytes.assign(bytes, static_cast<std::size_t>(done));
    record(std::move(made));
    return static_cast<int>(done);
}

int fileSystemStatus(const char*, struct statvfs* status) {
    return ::fstatvfs(backing(), status) == 0 ? 0 : failure();
}

// Called when a program closes a descriptor. The layer buffers nothing, and nothing is recorded,
// so closing a file does not count as syncing it.
int flushFile(const char*, fuse_file_info*) { return 0; }

int releaseFile(const char*, fuse_file_info* file) {
    ::close(descriptor(file));
    return 0;
}

// fsync and fdatasync are journaled alike, as the model treats them the same. A failed sync is not
// recorded, so the file's changes stay pending in the model.
int syncFile(const char* path, int dataOnly, fuse_file_info* file) {
    const int fd = descriptor(file);
    if ((dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd)) != 0) {
        return failure();
    }
    record(operation(Operation::Kind::kSyncFile, pathOf(path), inodeOf(fd)));
    return 0;
}

int openDirectory(const char* path, fuse_file_info* file) {
    const int fd = ::openat(backing(), relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return failure();
    }
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        // fdopendir() takes over the descriptor only on success; after a failure it is still ours
        // to close, and closing it may change errno.
        const int error = errno;
        ::close(fd);
        return -error;
    }
    file->fh = static_cast<std::uint64_t>(fd);
    layer().directories[file->fh] = stream;
    return 0;
}

int readDirectory(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
                  fuse_readdir_flags) {
    // Offsets of 0 throughout: libfuse then takes the whole listing at
    // once and serves the kernel's pieces of it itself.
    DIR* stream = directory(file);
    ::rewinddir(stream);
    for (;;) {
        // readdir() returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            return errno == 0 ? 0 : failure();
        }
        struct stat info {};
        info.st_ino = entry->d_ino;
        // Turns the entry's type into the file type bits of a mode. No permissions are given here;
        // programs get those through getAttributes().
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        // Nonzero means the buffer takes no more, which ends the listing without being an error.
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            return 0;
        }
    }
}

int releaseDirectory(const char*, fuse_file_info* file) {
    ::closedir(directory(file));
    // closedir() has closed the descriptor too, so its number may be given out again; the entry
    // must not outlive it.
    layer().directories.erase(file->fh);
    return 0;
}

int syncDirectory(const char* path, int, fuse_file_info* file) {
    if (::fsync(descriptor(file)) != 0) {
        return failure();
    }
    // On this record the model makes the pending creations, renames and removals durable, provided
    // the path is its own directory.
    record(operation(Operation::Kind::kSyncDirectory, path));
    return 0;
}

// Times are passed through without a record, like ownership, since the model does not hold them.
int setTimes(const char* path, const timespec times[2], fuse_file_info* file) {
    const int done = file != nullptr
                         ? ::futimens(descriptor(file), times)
                         : ::utimensat(backing(), relative(path), times, AT_SYMLINK_NOFOLLOW);
    return done == 0 ? 0 : failure();
}

// Members left null, such as link and symlink, are refused by libfuse, so programs cannot make
// links through the mount.
fuse_operations operations() {
    fuse_operations ops{};
    ops.init = start;
    ops.getattr = getAttributes;
    ops.readlink = readLink;
    ops.mkdir = makeDirectory;
    ops.unlink = removeFile;
    ops.rmdir = removeDirectory;
    ops.rename = renameFile;
    ops.chmod = changeMode;
    ops.chown = changeOwner;
    ops.truncate = truncateFile;
    ops.open = openFile;
    ops.create = createFile;
    ops.read = readFile;
    ops.write = writeFile;
    ops.statfs = fileSystemStatus;
    ops.flush = flushFile;
    ops.release = releaseFile;
    ops.fsync = syncFile;
    ops.opendir = openDirectory;
    ops.readdir = readDirectory;
    ops.releasedir = releaseDirectory;
    ops.fsyncdir = syncDirectory;
    ops.utimens = setTimes;
    return ops;
}

// Wraps the text in a journal of one operation, so that status messages and the final journal use
// the same send() and receive().
bool sendText(int fd, const std::string& text) {
    Journal message(1);
    message.front().bytes = text;
    return send(fd, message);
}

// Serves requests until `control` reports the test's end of it (closed, or
// the test gone), or the mount goes away.
void serve(fuse_session* session, int control) {
    // Starts with no memory; libfuse allocates it on the first receive and reuses it for later
    // ones, so it is freed once, after the loop.
    fuse_buf buffer{};
    while (!fuse_session_exited(session)) {
        // Both descriptors are watched together because a loop that waited on the session alone
        // would not notice the test closing its pipe.
        pollfd watched[2] = {{fuse_session_fd(session), POLLIN, 0}, {control, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Any event counts: the test does not write to this pipe but closes its end, which shows
        // up as a hangup.
        if (watched[1].revents != 0) {
            break;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        const int received = fuse_session_receive_buf(session, &buffer);
        if (received == -EINTR || received == -EAGAIN) {
            continue;
        }
        // Zero means the session has ended, for instance because the mount went away; other
        // negative values are errors that end the serving too.
        if (received <= 0) {
            break;
        }
        fuse_session_process_buf(session, &buffer);
    }
    std::free(buffer.mem);
}

// The layer's process: mounts, says whether that worked, serves, unmounts
// and sends the journal. Never returns.
[[noreturn]] void runLayer(const std::string& backingPath, const std::string& mountPoint,
                           int control, int results, pid_t test) {
    // Modes reach the backing files as the program asked for them, the
    // program's umask already applied by the kernel.
    ::umask(0);
    // Outlives each request, because this function leaves only through _exit(). That also keeps
    // the forked child from running the test's exit handlers.
    Layer state;
    state.unjournaled = test;
    // Opened before mounting, so the handlers reach the backing directory through this descriptor
    // even if the mount covers its path.
    state.backing = ::open(backingPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state.backing < 0) {
        sendText(results,
                 "cannot open the backing directory " + backingPath + ": " + std::strerror(errno));
        ::_exit(1);
    }
    char name[] = "forgetful_fs";
    char* argv[] = {name, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    const fuse_operations ops = operations();
    fuse* fs = fuse_new(&args, &ops, sizeof ops, &state);
    if (fs == nullptr || fuse_mount(fs, mountPoint.c_str()) != 0) {
        sendText(results, "cannot mount the FUSE layer over " + mountPoint);
        ::_exit(1);
    }
    // The empty text tells the waiting constructor that the mount is up. If it cannot be sent, no
    // one is left to use the mount, so it is taken down.
    if (!sendText(results, "")) {
        fuse_unmount(fs);
        ::_exit(1);
    }
    serve(fuse_get_session(fs), control);
    // Unmounting comes before sending, so the journal can no longer grow and the mount point is
    // already released when the test receives it.
    fuse_unmount(fs);
    const bool sent = send(results, state.journal);
    fuse_destroy(fs);
    ::_exit(sent ? 0 : 1);
}

}  // namespace

// Failures are left in error_ rather than thrown. On success the constructor returns only once the
// mount can be used.
ForgetfulMount::ForgetfulMount(const std::string& backing, const std::string& mountPoint) {
    int control[2];
    int results[2];
    // Close-on-exec matters here: a program started by the test that inherited the control pipe's
    // write end would keep it open, and the layer would not see the test close it.
    if (::pipe2(control, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(results, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        ::close(control[0]);
        ::close(control[1]);
        return;
    }
    // Taken before the fork, since in the child getpid() would give the layer's own number.
    const pid_t test = ::getpid();
    // Writes out buffered output first, so the child does not start with a copy that could appear
    // twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child drops the test's ends of both pipes. If it kept the write end of `control`, it
    // would hold its own signal to stop open forever.
    if (pid == 0) {
        ::close(control[1]);
        ::close(results[0]);
        runLayer(backing, mountPoint, control[0], results[1], test);
    }
    ::close(control[0]);
    ::close(results[1]);
    // Stored before the fork's result is checked, so that stop() closes both even when there is no
    // child. The parent has already closed its copy of the results write end, so receive() sees
    // the end of the pipe if the layer dies.
    control_ = control[1];
    results_ = results[0];
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return;
    }
    pid_ = pid;
    Journal reply;
    // Blocks until the layer reports. A text in the reply is the layer's own error; no reply at
    // all means it ended early. Either way stop() collects the child.
    if (!receive(results_, reply) || reply.size() != 1 || !reply.front().bytes.empty()) {
        error_ = reply.size() == 1 ? reply.front().bytes : "the FUSE layer ended before mounting";
        stop();
    }
}

ForgetfulMount::~ForgetfulMount() { stop(); }

bool ForgetfulMount::unmount(Journal& journal) {
    if (!mounted()) {
        return false;
    }
    ::close(std::exchange(control_, -1));
    // The journal is read before the wait in stop(). The other way round, a journal larger than
    // the pipe's buffer would leave the layer blocked in sending and the test blocked in waiting.
    const bool received = receive(results_, journal);
    const int status = stop();
    // The layer exits with 0 only if its journal was sent in full, so both the journal and the
    // exit status have to be good.
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error_ = "the FUSE layer failed (wait status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

// Can be called again without harm, as the destructor does after unmount(): closed descriptors and
// a collected child are marked -1 and skipped. Returns the raw wait status, or 0 when there was no
// child to wait for.
int ForgetfulMount::stop() {
    // With both pipes closed the layer can neither wait for more nor block
    // on a journal no one reads.
    if (control_ >= 0) {
        ::close(std::exchange(control_, -1));
    }
    if (results_ >= 0) {
        ::close(std::exchange(results_, -1));
    }
    int status = 0;
    if (pid_ > 0) {
        // A signal can interrupt the wait; giving up then would leave the child uncollected.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    return status;
}

// Returns a reason when /dev/fuse cannot be opened for reading and writing, and nothing when it
// can. Mounting may still fail afterwards, which the constructor reports through error_.
std::optional<std::string> ForgetfulMount::unavailable() {
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    }
    ::close(fd);
    return std::nullopt;
}

}  // namespace powerloss
