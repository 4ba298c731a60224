#include "records/ExtPersonType.h"

#include "records/Text.h"

namespace addressbook {
ExtPersonType::ExtPersonType() {
    setPhoneNumber(std::string());
    setStatus(std::string());
}

ExtPersonType::ExtPersonType(std::string firstName, std::string lastName, AddressType address,
                             DateType birthDate, std::string phoneNumber, std::string status)
    : PersonType(std::move(firstName), std::move(lastName)) {
    setAddress(std::move(address));
    setBirthDate(birthDate);
    setPhoneNumber(std::move(phoneNumber));
    setStatus(std::move(status));
}

void ExtPersonType::assign(const Fields& fields) {
    assignNames(fields.firstName, fields.lastName);
    address_.assign(fields.street, fields.city, fields.state, fields.zip);
    birthDate_ = fields.birthDate;
    assignText(phoneNumber_, fields.phoneNumber);
    assignText(status_, fields.status);
}

std::string ExtPersonType::toString() const {
    // One string, appended to: a listing calls this up to a million times.
    std::string text = PersonType::toString();
    text.reserve(text.size() + 64 + phoneNumber_.size() + status_.size());
    text.append(1, '\n').append(phoneNumber_).append(", ").append(status_).append(1, '\n');
    address_.appendTo(text);
    text.append(1, '\n');
    birthDate_.appendTo(text);
    return text;
}

void ExtPersonType::print(std::ostream& out) const {
    PersonType::print(out);
    birthDate_.print(out);
    address_.print(out);
    writeLine(out, phoneNumber_);
    writeLine(out, status_);
}
}  // namespace addressbook
