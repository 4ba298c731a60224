/*
 * Joins the two names in three ways: last name first with a space for the key, last name first
 * with a comma for listings, and first name first for print(). The comparisons hand the key over
 * in pieces, which must stay in getNameKey()'s order.
 */
#include "records/PersonType.h"

#include "records/Text.h"

namespace addressbook {
PersonType::PersonType(std::string first, std::string last)
    : firstName_(std::move(first)), lastName_(std::move(last)) {}

// Different names can share a key: last "De La" with first "Cruz" and last "De" with first "La
// Cruz" both give "De La Cruz".
std::string PersonType::getNameKey() const {
    std::string key;
    key.reserve(lastName_.size() + 1 + firstName_.size());
    key.append(lastName_).append(1, ' ').append(firstName_);
    return key;
}

int PersonType::compareNameKey(const PersonType& other) const {
    const std::string_view mine[] = {lastName_, " ", firstName_};
    const std::string_view theirs[] = {other.lastName_, " ", other.firstName_};
    return compareJoined(mine, theirs);
}

// `key` is one piece against three, so it must already have getNameKey()'s form, with the single
// space between the names.
int PersonType::compareNameKey(std::string_view key) const {
    const std::string_view mine[] = {lastName_, " ", firstName_};
    const std::string_view theirs[] = {key};
    return compareJoined(mine, theirs);
}

std::string PersonType::toString() const {
    std::string text;
    text.reserve(lastName_.size() + 2 + firstName_.size());
    appendListing(text);
    return text;
}

void PersonType::appendListing(std::string& text) const {
    text.append(lastName_).append(", ").append(firstName_);
}

void PersonType::print(std::ostream& out) const { putLine(out, {firstName_, " ", lastName_}); }
}  // namespace addressbook
