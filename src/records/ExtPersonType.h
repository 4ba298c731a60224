// One address-book entry: a name (PersonType) plus a postal address, a
// birth date, a phone number and a free-text status.
//
// A value type: every copy owns all of its fields, setters keep copies and
// getters return copies, so nothing outside an entry can change it. The
// address and the birth date are reached only as whole values.
//
// Listing form, toString(): five lines, no line end after the last:
//   Last, First
//   Phone, Status
//   Street
//   City, State, Zip
//   Month/Day/Year
// Record form, print(out): the eight lines of one data-file record, each
// ended by a newline and a flush of `out`:
//   First Last / Month Day Year / Street / City / State / Zip / Phone / Status
#ifndef ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H
#define ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H

#include <cstdint>
#include <ostream>
#include <string>

#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/PersonType.h"

namespace addressbook {
class ExtPersonType final : public PersonType {
public:
    ExtPersonType();
    ExtPersonType(std::string firstName, std::string lastName, AddressType address,
                  DateType birthDate, std::string phoneNumber, std::string status);

    void setAddress(AddressType address);
    AddressType getAddress() const;
    void setBirthDate(DateType birthDate);
    DateType getBirthDate() const;
    void setPhoneNumber(std::string phoneNumber);
    std::string getPhoneNumber() const;
    void setStatus(std::string status);
    std::string getStatus() const;

    // Filters of the listings, without copying the fields they look at.
    bool hasLastName(const std::string& lastName) const { return this->lastName() == lastName; }
    bool hasBirthMonth(std::int32_t month) const { return birthDate_.getMonth() == month; }
    bool hasStatus(const std::string& status) const { return status_ == status; }

    std::string toString() const override;
    void print(std::ostream& out) const override;

private:
    AddressType address_;
    DateType birthDate_;
    std::string phoneNumber_;
    std::string status_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H
