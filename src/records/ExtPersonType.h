// One address-book entry: a name (PersonType) plus an address, a birth date,
// a phone number and a status. A value type, as PersonType.h says; the
// address and the birth date are read only as whole values, and the address
// is set whole or from its four texts.
//   toString()  five lines, no line end: "Last, First" / "Phone, Status" /
//               Street / "City, State, Zip" / "Month/Day/Year"
//   print(out)  the data file's eight-line record: "First Last" /
//               "Month Day Year" / Street / City / State / Zip / Phone / Status
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H
#define ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/PersonType.h"
#include "records/Text.h"

namespace addressbook {
class ExtPersonType final : public PersonType {
public:
    ExtPersonType() = default;
    ExtPersonType(std::string firstName, std::string lastName, AddressType address,
                  DateType birthDate, std::string phoneNumber, std::string status);

    void setAddress(AddressType address) { address_ = std::move(address); }
    // The same from the address's four texts, each copied once straight into
    // the entry: how a load sets the address of every entry of a book.
    void setAddress(std::string_view street, std::string_view city, std::string_view state,
                    std::string_view zip) {
        address_.setStreet(street);
        address_.setCity(city);
        address_.setState(state);
        address_.setZip(zip);
    }
    AddressType getAddress() const { return address_; }
    void setBirthDate(DateType birthDate) { birthDate_ = birthDate; }
    DateType getBirthDate() const { return birthDate_; }
    void setPhoneNumber(std::string_view phoneNumber) { assignText(phoneNumber_, phoneNumber); }
    std::string getPhoneNumber() const { return phoneNumber_; }
    void setStatus(std::string_view status) { assignText(status_, status); }
    std::string getStatus() const { return status_; }

    // The listings' filters, which copy no field.
    bool hasLastName(const std::string& lastName) const { return this->lastName() == lastName; }
    bool hasBirthMonth(std::int32_t month) const { return birthDate_.getMonth() == month; }
    bool hasStatus(const std::string& status) const { return status_ == status; }

    std::string toString() const override;
    void print(std::ostream& out) const override;
    // toString()'s form appended to `text`, where toString() makes it anew:
    // the one place the form is made, which a listing writes through into
    // its block without a string an entry.
    void appendListing(std::string& text) const;

private:
    AddressType address_;
    DateType birthDate_;
    std::string phoneNumber_;
    std::string status_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_EXTPERSONTYPE_H
