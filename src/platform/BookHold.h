// A session's hold on its book's directory, so that two sessions never work
// on one book at once. Advisory and on the open directory itself: no lock
// file is made, and the hold ends with the object or the process, however
// that ends.
#ifndef ADDRESSBOOK_PLATFORM_BOOKHOLD_H
#define ADDRESSBOOK_PLATFORM_BOOKHOLD_H

#include <string>

#include "platform/Status.h"

namespace addressbook {
class BookHold {
public:
    BookHold() = default;
    ~BookHold();
    BookHold(const BookHold&) = delete;
    BookHold& operator=(const BookHold&) = delete;

    // Takes the hold without waiting; fails with kInUse when another holder,
    // in this process or another, has it.
    Status acquire(const std::string& directory);
    void release();  // nothing when none is held
    bool held() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_BOOKHOLD_H
