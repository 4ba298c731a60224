// The outcome of an operation, from the system up to the console: success,
// or a failure of a kind the program acts on, with the system's reason
// ("Permission denied"). Platform functions return one, never throw or print.
#ifndef ADDRESSBOOK_PLATFORM_STATUS_H
#define ADDRESSBOOK_PLATFORM_STATUS_H

#include <string>
#include <utility>

namespace addressbook {
class Status {
public:
    enum class Kind {
        kOk,
        kNotFound,     // the file, or a directory on its way, does not exist
        kInUse,        // another process holds what was asked for
        kExists,       // a name that was to be new is taken
        kChanged,      // another program changed the book's file since it was loaded
        kUnconfirmed,  // done, but the system could not confirm that it is on disk
        kOther,
    };

    Status() = default;  // success
    Status(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    bool ok() const { return kind_ == Kind::kOk; }
    Kind kind() const { return kind_; }
    const std::string& reason() const { return reason_; }  // empty on success

private:
    Kind kind_ = Kind::kOk;
    std::string reason_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STATUS_H
