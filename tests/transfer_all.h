// Moves all `size` bytes through a descriptor with `step` (::read or
// ::write), riding out short transfers and interruptions; false at the end
// of the input or on a failure. For the tests' pipe messages between their
// processes.
#ifndef ADDRESSBOOK_TESTS_TRANSFER_ALL_H
#define ADDRESSBOOK_TESTS_TRANSFER_ALL_H

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace testing_support {

template <typename Byte, typename Step>
bool transferAll(int fd, Byte* at, std::size_t size, Step step) {
    while (size > 0) {
        const ssize_t done = step(fd, at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace testing_support

#endif  // ADDRESSBOOK_TESTS_TRANSFER_ALL_H
