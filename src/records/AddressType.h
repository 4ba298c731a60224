// A postal address: street, city, state and zip, all held as text.
//
// A plain value type: setters keep copies, getters return copies, and the
// fields are stored exactly as given (a zip keeps its leading zeros, a city
// may hold commas). Two text forms:
//   toString()  "Street\nCity, State, Zip"   two lines, no line end after
//   print(out)  four lines, one field each, every line end flushing `out`
#ifndef ADDRESSBOOK_RECORDS_ADDRESSTYPE_H
#define ADDRESSBOOK_RECORDS_ADDRESSTYPE_H

#include <ostream>
#include <string>

namespace addressbook {
class AddressType {
public:
    AddressType();
    AddressType(std::string street, std::string city, std::string state, std::string zip);

    void setStreet(std::string value);
    void setCity(std::string value);
    void setState(std::string value);
    void setZip(std::string value);
    std::string getStreet() const;
    std::string getCity() const;
    std::string getState() const;
    std::string getZip() const;

    void print(std::ostream& out) const;
    std::string toString() const;

    // Appends the listing form to `text`.
    void appendTo(std::string& text) const;

private:
    std::string street_;
    std::string city_;
    std::string state_;
    std::string zip_;
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_RECORDS_ADDRESSTYPE_H
