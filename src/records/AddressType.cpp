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

void AddressType::print(std::ostream& out) const {
    putLine(out, {street_});
    putLine(out, {city_});
    putLine(out, {state_});
    putLine(out, {zip_});
}

std::string AddressType::toString() const {
    std::string text;
    text.reserve(street_.size() + 1 + city_.size() + 2 + state_.size() + 2 + zip_.size());
    text.append(street_).append(1, '\n');
    text.append(city_).append(", ").append(state_).append(", ").append(zip_);
    return text;
}
}  // namespace addressbook
