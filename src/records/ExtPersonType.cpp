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
    const std::string name = PersonType::toString();
    const std::string address = address_.toString();
    const std::string date = birthDate_.toString();
    std::string text;
    text.reserve(name.size() + 1 + phoneNumber_.size() + 2 + status_.size() + 1 + address.size() +
                 1 + date.size());
    text.append(name).append(1, '\n');
    text.append(phoneNumber_).append(", ").append(status_).append(1, '\n');
    text.append(address).append(1, '\n').append(date);
    return text;
}

void ExtPersonType::print(std::ostream& out) const {
    PersonType::print(out);
    birthDate_.print(out);
    address_.print(out);
    putLine(out, {phoneNumber_});
    putLine(out, {status_});
}
}  // namespace addressbook
