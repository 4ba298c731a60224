#include "records/AddressType.h"

#include "records/Text.h"

namespace addressbook {
AddressType::AddressType() {
    // Not delegated: every entry's address starts as this one, and four
    // moved temporaries cost 285 instructions.
    setStreet(std::string());
    setCity(std::string());
    setState(std::string());
    setZip(std::string());
}

AddressType::AddressType(std::string street, std::string city, std::string state, std::string zip) {
    setStreet(std::move(street));
    setCity(std::move(city));
    setState(std::move(state));
    setZip(std::move(zip));
}

void AddressType::assign(std::string_view street, std::string_view city, std::string_view state,
                         std::string_view zip) {
    assignText(street_, street);
    assignText(city_, city);
    assignText(state_, state);
    assignText(zip_, zip);
}

void AddressType::print(std::ostream& out) const {
    LineWriter lines(out);
    writeTo(lines);
}

void AddressType::writeTo(LineWriter& lines) const {
    lines.line(street_);
    lines.line(city_);
    lines.line(state_);
    lines.line(zip_);
}

std::string AddressType::toString() const {
    std::string text;
    appendTo(text);
    return text;
}

void AddressType::appendTo(std::string& text) const {
    text.append(street_).append(1, '\n');
    text.append(city_).append(", ").append(state_).append(", ").append(zip_);
}
}  // namespace addressbook
