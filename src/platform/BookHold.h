// A session's hold on the directory that holds its book, so that two
// sessions never work on one book at the same time.
//
// The hold is advisory and belongs to the open directory, not to a file in
// it: no lock file is made, and it ends when the object is destroyed or
// the process ends, however it ends (a killed process leaves no stale
// hold). The object never throws.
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

    // Takes the hold on `directory` at once, without waiting. Fails with
    // kInUse when another holder, in this process or another, has it, and
    // with the system's reason when the directory cannot be opened.
    Status acquire(const std::string& directory);

    // Gives the hold up; does nothing when none is held.
    void release();

    bool held() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_BOOKHOLD_H
