// A person's first and last name: the base of every address-book entry.
//
// PersonType is a value type. Setters keep their own copy and getters hand
// out copies, so no caller ever holds a reference into a record. Names are
// stored exactly as given: nothing is trimmed, case-folded or checked, and
// the empty string is a valid name.
//
// The record has three text forms:
//   getNameKey()  "Last First"   the key the entry tree orders by
//   toString()    "Last, First"  the first line of the listing form
//   print(out)    "First Last\n" the first line of a data-file record
#ifndef ADDRESSBOOK_RECORDS_PERSONTYPE_H
#define ADDRESSBOOK_RECORDS_PERSONTYPE_H

#include <ostream>
#include <string>
#include <string_view>

namespace addressbook {
class PersonType {
public:
    PersonType();
    PersonType(std::string first, std::string last);

    void setFirstName(std::string name);
    void setLastName(std::string name);
    std::string getFirstName() const;
    std::string getLastName() const;

    // Last name, one space, first name.
    std::string getNameKey() const;

    // Orders this record against `other` exactly as their name keys compare
    // with std::string::compare (bytes as unsigned values, a shorter prefix
    // first), without building either key. Negative, zero or positive.
    int compareNameKey(const PersonType& other) const;

    // Orders this record's name key against a built key, as above.
    int compareNameKey(std::string_view key) const;

    // Last name, ", ", first name; no line end.
    virtual std::string toString() const;

    // Writes first name, " ", last name and an end of line (a newline, then
    // a flush of `out`).
    virtual void print(std::ostream& out) const;

protected:
    // The names as stored, for the comparison and the text forms of derived
    // records; never handed out.
    const std::string& firstName() const { return firstName_; }
    const std::string& lastName() const { return lastName_; }

private:
    std::string firstName_;
    std::string lastName_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_PERSONTYPE_H
