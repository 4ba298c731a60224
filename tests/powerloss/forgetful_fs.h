// The file system under a power-loss test: a FUSE layer (libfuse3) mounted
// over a directory, which passes every operation through to a backing
// directory and journals each change and each request for durability that
// a program makes (journal.h). What a power cut would leave is worked out
// afterwards from that journal (durability.h); the layer itself forgets
// nothing, so the program sees an ordinary file system while it runs.
//
// Every file is opened for direct I/O: each write(2) reaches the layer as
// it is made, in the program's order, with nothing gathered in a page cache
// on the way. The test's own operations on the mount (writing the
// program's input, reading what it left) are not journaled: only those of
// other processes are.
//
// The layer runs in a process of its own, forked by the constructor while
// the test is a single thread. It unmounts when unmount() is called, when
// the object is destroyed, or when the test's process ends, however it
// ends, so no mount outlives the test.
#ifndef ADDRESSBOOK_TESTS_POWERLOSS_FORGETFUL_FS_H
#define ADDRESSBOOK_TESTS_POWERLOSS_FORGETFUL_FS_H

#include <sys/types.h>

#include <optional>
#include <string>

#include "journal.h"

namespace powerloss {

class ForgetfulMount {
public:
    // Mounts the layer over `mountPoint`, an existing directory, showing
    // `backing` there. On failure mounted() is false and error() says why.
    ForgetfulMount(const std::string& backing, const std::string& mountPoint);
    ~ForgetfulMount();
    ForgetfulMount(const ForgetfulMount&) = delete;
    ForgetfulMount& operator=(const ForgetfulMount&) = delete;

    bool mounted() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Unmounts and hands over everything journaled since the mount; false,
    // with error() set, if the layer's process failed.
    bool unmount(Journal& journal);

    // Why FUSE cannot be used on this machine (/dev/fuse missing or not
    // open to this user), or nothing when it can.
    static std::optional<std::string> unavailable();

private:
    // Ends the layer's process, if any, and reaps it; its wait status.
    int stop();

    pid_t pid_ = -1;
    int control_ = -1;  // closing it tells the layer to unmount
    int results_ = -1;  // the layer's reply to the mount, then its journal
    std::string error_;
};

}  // namespace powerloss

#endif  // ADDRESSBOOK_TESTS_POWERLOSS_FORGETFUL_FS_H
