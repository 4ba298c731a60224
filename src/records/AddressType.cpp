#include "records/AddressType.h"

#include "records/Text.h"

namespace addressbook {
// The texts are taken by value and moved on, so a caller that passes temporaries pays for no copy.
AddressType::AddressType(std::string street, std::string city, std::string state, std::string zip)
    : street_(std::move(street)),
      city_(std::move(city)),
      state_(std::move(state)),
      zip_(std::move(zip)) {}

void AddressType::print(std::ostream& out) const {
    putLine(out, {street_});
    putLine(out, {city_});
    putLine(out, {state_});
    putLine(out, {zip_});
}

std::string AddressType::toString() const {
    std::string text;
    // The 1, 2 and 2 are the line end and the two ", " that appendListing() puts in; keep them in
    // step with it, though a wrong sum costs only a reallocation or spare room.
    text.reserve(street_.size() + 1 + city_.size() + 2 + state_.size() + 2 + zip_.size());
    appendListing(text);
    return text;
}

void AddressType::appendListing(std::string& text) const {
    text.append(street_).append(1, '\n');
    text.append(city_).append(", ").append(state_).append(", ").append(zip_);
}
}  // namespace addressbook
