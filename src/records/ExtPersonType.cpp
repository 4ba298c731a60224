/*
 * Composes an entry's two text forms from those of its parts. The field orders differ: the listing
 * puts the birth date last, while print() puts it right after the name, so a change to one form
 * does not carry over to the other.
 */
#include "records/ExtPersonType.h"

#include "records/Text.h"

namespace addressbook {
ExtPersonType::ExtPersonType(std::string firstName, std::string lastName, AddressType address,
                             DateType birthDate, std::string phoneNumber, std::string status)
    : PersonType(std::move(firstName), std::move(lastName)),
      address_(std::move(address)),
      birthDate_(birthDate),
      phoneNumber_(std::move(phoneNumber)),
      status_(std::move(status)) {}

std::string ExtPersonType::toString() const {
    std::string text;
    appendListing(text);
    return text;
}

void ExtPersonType::appendListing(std::string& text) const {
    // Name 2, its line end 1, phone and status 2 and 1, address 5, its line end 1: 12 in all. The
    // date's separators are within kJoinedSize.
    constexpr std::size_t kJoints = 12;  // the form's separators and line ends
    const AddressType& a = address_;
    // reserve() takes a total, so what `text` already holds counts too.
    text.reserve(text.size() + lastName().size() + firstName().size() + phoneNumber_.size() +
                 status_.size() + a.street_.size() + a.city_.size() + a.state_.size() +
                 a.zip_.size() + kJoints + DateType::kJoinedSize);
    // Without the qualifier this would call itself without end.
    PersonType::appendListing(text);
    text.append(1, '\n').append(phoneNumber_).append(", ").append(status_).append(1, '\n');
    address_.appendListing(text);
    text.append(1, '\n');
    birthDate_.appendListing(text);
}

void ExtPersonType::print(std::ostream& out) const {
    PersonType::print(out);
    birthDate_.print(out);
    address_.print(out);
    putLine(out, {phoneNumber_});
    putLine(out, {status_});
}
}  // namespace addressbook
