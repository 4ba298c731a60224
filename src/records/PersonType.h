// A person's first and last name: the base of every address-book entry.
//
// The records are value types: setters keep copies, getters return copies,
// and fields are stored exactly as given, unchecked (an empty name is valid).
// Text forms:
//   getNameKey()  "Last First"   the key the entry tree orders by
//   toString()    "Last, First"  the listing form, no line end
//   print(out)    "First Last"   the record form, its line end that of writeLine() (Text.h)
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_RECORDS_PERSONTYPE_H
#define ADDRESSBOOK_RECORDS_PERSONTYPE_H

#include <ostream>
#include <string>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
class PersonType {
public:
    PersonType() = default;
    PersonType(std::string first, std::string last);

    void setFirstName(std::string_view name) { assignText(firstName_, name); }
    void setLastName(std::string_view name) { assignText(lastName_, name); }
    std::string getFirstName() const { return firstName_; }
    std::string getLastName() const { return lastName_; }

    std::string getNameKey() const;

    // Compares name keys as std::string::compare does, without building them.
    int compareNameKey(const PersonType& other) const;
    int compareNameKey(std::string_view key) const;

    virtual std::string toString() const;
    virtual void print(std::ostream& out) const;

protected:
    const std::string& firstName() const { return firstName_; }
    const std::string& lastName() const { return lastName_; }
    // toString()'s form, appended: the entry joins it straight into its own.
    void appendListing(std::string& text) const;

private:
    std::string firstName_;
    std::string lastName_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_PERSONTYPE_H
