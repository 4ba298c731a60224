// The outcome of an operation on the operating system: success, or a
// failure with the category the program acts on and the system's own words
// for the user ("Permission denied", "No space left on device").
//
// Every platform function that can fail returns a Status; none throws, and
// none prints anything.
#ifndef ADDRESSBOOK_PLATFORM_STATUS_H
#define ADDRESSBOOK_PLATFORM_STATUS_H

#include <string>
#include <utility>

namespace addressbook {
class Status {
public:
    enum class Kind {
        kOk,
        kNotFound,  // the file, or a directory on its way, does not exist
        kInUse,     // another process holds what was asked for
        kOther,     // anything else; reason() says what
    };

    // Success.
    Status() = default;
    Status(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    bool ok() const { return kind_ == Kind::kOk; }
    Kind kind() const { return kind_; }
    // Why it failed, in the system's words; empty on success.
    const std::string& reason() const { return reason_; }

private:
    Kind kind_ = Kind::kOk;
    std::string reason_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_STATUS_H
