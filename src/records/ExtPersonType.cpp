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
    std::string text;
    appendTo(text);
    return text;
}

void ExtPersonType::appendTo(std::string& text) const {
    PersonType::appendTo(text);
    text.append(1, '\n').append(phoneNumber_).append(", ").append(status_).append(1, '\n');
    address_.appendTo(text);
    text.append(1, '\n');
    birthDate_.appendTo(text);
}

void ExtPersonType::print(std::ostream& out) const {
    // The parts' own lines, under one sentry for the eight.
    LineWriter lines(out);
    PersonType::writeTo(lines);
    birthDate_.writeTo(lines);
    address_.writeTo(lines);
    lines.line(phoneNumber_);
    lines.line(status_);
}
}  // namespace addressbook
