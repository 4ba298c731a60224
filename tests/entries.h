// The program's own form of the entries of fixtures.h, for the tests, the
// benchmarks and the fuzz targets that work on the program's code rather
// than run it.
#ifndef ADDRESSBOOK_TESTS_ENTRIES_H
#define ADDRESSBOOK_TESTS_ENTRIES_H

#include <utility>

#include "fixtures.h"
#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"

namespace fixtures {

// `e` as the program holds it.
inline addressbook::ExtPersonType entryOf(Entry e) {
    return addressbook::ExtPersonType(
        std::move(e.first), std::move(e.last),
        addressbook::AddressType(std::move(e.street), std::move(e.city), std::move(e.state),
                                 std::move(e.zip)),
        addressbook::DateType(e.month, e.day, e.year), std::move(e.phone), std::move(e.status));
}

}  // namespace fixtures

#endif  // ADDRESSBOOK_TESTS_ENTRIES_H
