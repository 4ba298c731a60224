// A postal address: street, city, state and zip, as text (a zip keeps its
// leading zeros). A value type, as PersonType.h says. Text forms:
//   toString()  "Street\nCity, State, Zip", no line end
//   print(out)  the four fields, one line each
// Part of the program's interface, kept byte for byte (doc/design.md).
#ifndef ADDRESSBOOK_RECORDS_ADDRESSTYPE_H
#define ADDRESSBOOK_RECORDS_ADDRESSTYPE_H

#include <ostream>
#include <string>
#include <string_view>

#include "records/Text.h"

namespace addressbook {
class AddressType {
public:
    AddressType() = default;
    AddressType(std::string street, std::string city, std::string state, std::string zip);

    void setStreet(std::string_view value) { assignText(street_, value); }
    void setCity(std::string_view value) { assignText(city_, value); }
    void setState(std::string_view value) { assignText(state_, value); }
    void setZip(std::string_view value) { assignText(zip_, value); }
    std::string getStreet() const { return street_; }
    std::string getCity() const { return city_; }
    std::string getState() const { return state_; }
    std::string getZip() const { return zip_; }

    void print(std::ostream& out) const;
    std::string toString() const;

private:
    // The entry joins this address's listing form straight into its own.
    friend class ExtPersonType;
    void appendListing(std::string& text) const;

    std::string street_;
    std::string city_;
    std::string state_;
    std::string zip_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_ADDRESSTYPE_H
