// The records: the name, the address, the date and the whole entry, their
// listing form (toString) and record form (print), and their value
// semantics.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "entries.h"
#include "fixtures.h"
#include "records/AddressType.h"
#include "records/DateType.h"
#include "records/ExtPersonType.h"
#include "records/PersonType.h"
#include "test_support.h"

using namespace addressbook;

namespace {

using testing_support::lineEndsOf;
using testing_support::SyncRecorder;

// Captures what print writes as a string, so the record form can be compared byte for byte. Record
// is deduced from the argument's static type: with a PersonType reference to an entry, print is
// called through the base and has to reach the entry's own version.
template <typename Record>
std::string printed(const Record& record) {
    std::ostringstream out;
    record.print(out);
    return out.str();
}

// Builds a fresh entry on every call, so a test can change its own copy and then compare with a
// new annLee() as the untouched value.
ExtPersonType annLee() { return fixtures::entryOf(fixtures::kAnnOfTheReadme); }

// One row of a comparison table. The texts are owned strings because most rows are filled from
// temporaries that end with the initialiser; only the label stays a pointer, to a literal.
struct Form {
    const char* what;
    std::string actual;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so one wrong form does not hide the rows after it, and prints
// the label because the row's position alone would not tell which form failed.
void expectForms(const std::vector<Form>& forms) {
    for (const Form& form : forms) {
        EXPECT_EQ(form.actual, form.expected) << form.what;
    }
}

// Every field has a different value, so two swapped fields or getters cannot pass unnoticed.
TEST(RecordForms, ExampleEntryInEveryForm) {
    const ExtPersonType entry = annLee();
    const AddressType address = entry.getAddress();
    const DateType date = entry.getBirthDate();
    // The two entry forms order their parts differently: the listing form puts phone and status
    // after the name and the date last, while the record form puts the date second and phone and
    // status last. The qualified call PersonType::toString() goes round virtual dispatch to get
    // the name part alone.
    expectForms({
        {"name key", entry.getNameKey(), "Lee Ann"},
        {"name listing form", entry.PersonType::toString(), "Lee, Ann"},
        {"name record form", printed(PersonType("Ann", "Lee")), "Ann Lee\n"},
        {"address listing form", address.toString(), "Elm Road\nOakdale, CA, 987"},
        {"address record form", printed(address), "Elm Road\nOakdale\nCA\n987\n"},
        {"date listing form", date.toString(), "7/4/1990"},
        {"date record form", printed(date), "7 4 1990\n"},
        {"entry listing form", entry.toString(),
         "Lee, Ann\n555-0101, friend\nElm Road\nOakdale, CA, 987\n7/4/1990"},
        {"entry record form", printed(entry),
         "Ann Lee\n7 4 1990\nElm Road\nOakdale\nCA\n987\n555-0101\nfriend\n"},
    });
    EXPECT_EQ(entry.getFirstName(), "Ann");
    EXPECT_EQ(entry.getLastName(), "Lee");
    EXPECT_EQ(entry.getPhoneNumber(), "555-0101");
    EXPECT_EQ(entry.getStatus(), "friend");
    EXPECT_EQ(address.getStreet(), "Elm Road");
    EXPECT_EQ(address.getCity(), "Oakdale");
    EXPECT_EQ(address.getState(), "CA");
    EXPECT_EQ(address.getZip(), "987");
    EXPECT_EQ(date.getMonth(), 7);
    EXPECT_EQ(date.getDay(), 4);
    EXPECT_EQ(date.getYear(), 1990);
}

// Default texts are empty and default numbers are zero, but separators and line ends are still
// written, so every line keeps its place even when a field is empty.
TEST(RecordForms, DefaultRecords) {
    const PersonType name;
    const AddressType address;
    const DateType date;
    const ExtPersonType entry;
    // The entry's listing form is the name ", ", then ", " for phone and status, then the empty
    // street, then ", , " for city, state and zip, then 0/0/0, joined by line feeds. Its record
    // form has eight lines: the name's single space, the date, and six empty lines for four
    // address fields, phone and status.
    expectForms({
        {"name key", name.getNameKey(), " "},
        {"name listing form", name.toString(), ", "},
        {"name record form", printed(name), " \n"},
        {"address listing form", address.toString(), "\n, , "},
        {"address record form", printed(address), "\n\n\n\n"},
        {"date listing form", date.toString(), "0/0/0"},
        {"date record form", printed(date), "0 0 0\n"},
        {"entry key", entry.getNameKey(), " "},
        {"entry listing form", entry.toString(), ", \n, \n\n, , \n0/0/0"},
        {"entry record form", printed(entry), " \n0 0 0\n\n\n\n\n\n\n"},
    });
    EXPECT_EQ(date.getMonth(), 0);
    EXPECT_EQ(date.getDay(), 0);
    EXPECT_EQ(date.getYear(), 0);
}

TEST(RecordForms, TextIsKeptExactlyAsGiven) {
    // Blanks, commas, leading zeros and bytes outside ASCII pass through
    // both forms unchanged; nothing is trimmed, quoted or escaped.
    const ExtPersonType entry("Mary Ann", " lee ",
                              AddressType("  1, Elm Road ", "Oak, dale", "c\xc3\xa9", "00987"),
                              DateType(3, 9, 2001), "555, 0101", " best, friend ");
    // The key is last name, one space, first name. Here " lee " ends in a blank of its own, so "
    // lee " + " " + "Mary Ann" has two blanks in the middle, and both must stay.
    expectForms({
        {"name key", entry.getNameKey(), " lee  Mary Ann"},
        {"entry listing form", entry.toString(),
         " lee , Mary Ann\n555, 0101,  best, friend \n  1, Elm Road \nOak, dale, c\xc3\xa9, "
         "00987\n3/9/2001"},
        {"entry record form", printed(entry),
         "Mary Ann  lee \n3 9 2001\n  1, Elm Road \nOak, dale\nc\xc3\xa9\n00987\n555, 0101\n"
         " best, friend \n"},
    });
    EXPECT_EQ(entry.getFirstName(), "Mary Ann");
    EXPECT_EQ(entry.getLastName(), " lee ");
    // The zip is text, not a number: read as a number, 00987 would come back as 987.
    EXPECT_EQ(entry.getAddress().getZip(), "00987");

    // The length 3 is given because a string built from the bare literal would end at the NUL and
    // hold only "a". Both forms must carry the byte and what follows it, so neither may treat the
    // text as a C string.
    const std::string withNul("a\0b", 3);
    const AddressType nul(withNul, "", "", "");
    EXPECT_EQ(nul.toString(), withNul + "\n, , ");
    EXPECT_EQ(printed(nul), withNul + "\n\n\n\n");
}

// Keys compare by byte, so "Lee Ann" and "lee Ann" are two different keys. compareNameKey has to
// agree with the built keys here, or lookups by record and by key text would differ.
TEST(RecordForms, NamesDifferingInCaseGiveDifferentKeys) {
    EXPECT_NE(PersonType("Ann", "lee").getNameKey(), PersonType("Ann", "Lee").getNameKey());
    EXPECT_NE(PersonType("Ann", "Lee").compareNameKey(PersonType("Ann", "lee")), 0);
}

// DateType checks no ranges: month 13, day 0 and negative numbers are stored and shown as given.
// Code that needs a real calendar date cannot rely on the type for it.
TEST(RecordForms, DatesAreShownUnchangedWhateverTheirValue) {
    // The two ends of the range test the number formatting: the minimum has no positive
    // counterpart in 32 bits, so code that negates a value before writing its digits would fail on
    // it.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t month, day, year;
        const char* listing;
        const char* record;
    } cases[] = {
        {3, 9, 2001, "3/9/2001", "3 9 2001\n"},
        {13, 0, -5, "13/0/-5", "13 0 -5\n"},
        {-1, -31, 0, "-1/-31/0", "-1 -31 0\n"},
        {kMin, kMax, kMin, "-2147483648/2147483647/-2147483648",
         "-2147483648 2147483647 -2147483648\n"},
        {10, 20, 100000, "10/20/100000", "10 20 100000\n"},
        {99, 100, 99, "99/100/99", "99 100 99\n"},
    };
    for (const auto& c : cases) {
        const DateType date(c.month, c.day, c.year);
        EXPECT_EQ(date.toString(), c.listing);
        EXPECT_EQ(printed(date), c.record);
        EXPECT_EQ(date.getMonth(), c.month);
        EXPECT_EQ(date.getDay(), c.day);
        EXPECT_EQ(date.getYear(), c.year);
        // The same date inside an entry ends the listing form and is the
        // second line of the record form.
        ExtPersonType entry;
        // Only the date is set, so the rest of the entry keeps its default form and the expected
        // text can be put together from the date's own form.
        entry.setBirthDate(date);
        const std::string listing = entry.toString();
        // Takes the text after the last line feed. For 3/9/2001 the entry's listing form ends in
        // "\n3/9/2001", so the cut leaves exactly the date.
        EXPECT_EQ(listing.substr(listing.rfind('\n') + 1), c.listing);
        // A default name gives " \n", c.record already ends its own line, and the six line feeds
        // are the empty address fields, phone and status.
        EXPECT_EQ(printed(entry), std::string(" \n") + c.record + "\n\n\n\n\n\n");
    }
}

TEST(RecordValues, EntryCopiesAreIndependentBothWays) {
    const ExtPersonType original = annLee();

    ExtPersonType copy = original;
    copy.setStatus("enemy");
    // getAddress hands back a separate address, so a change to one field takes three steps: get,
    // change, set back. Without setAddress the entry would keep Oakdale. The year below is changed
    // in the same way.
    AddressType moved = copy.getAddress();
    moved.setCity("Elmtown");
    copy.setAddress(moved);
    DateType later = copy.getBirthDate();
    later.setYear(2000);
    copy.setBirthDate(later);
    copy.setFirstName("Bo");
    // The comparison is with a newly built entry, not with text taken from original earlier, so it
    // also shows that original was right to begin with.
    EXPECT_EQ(printed(original), printed(annLee())) << "changing a copy changed its source";
    EXPECT_EQ(copy.toString(), "Lee, Bo\n555-0101, enemy\nElm Road\nElmtown, CA, 987\n7/4/2000");

    // The reverse direction: here the source changes after the copy is made. A copy that shared
    // storage with its source could pass one direction and fail the other.
    ExtPersonType source = annLee();
    const ExtPersonType kept = source;
    source.setStatus("enemy");
    source.setLastName("Fox");
    source.setAddress(AddressType());
    source.setBirthDate(DateType());
    EXPECT_EQ(printed(kept), printed(annLee())) << "changing a source changed its copy";
}

TEST(RecordValues, AssignmentReplacesEveryFieldAndTheKey) {
    // Every field differs from the source's, so a field left out of the assignment would show up
    // in the printed form.
    ExtPersonType target("Zed", "Young", AddressType("a", "b", "c", "d"), DateType(1, 2, 3), "p",
                         "s");
    const ExtPersonType source = annLee();
    target = source;
    // The key is checked apart from the fields because lookups go by it: a target that still
    // answered "Young Zed" would be found under the wrong name.
    EXPECT_EQ(target.getNameKey(), "Lee Ann");
    EXPECT_EQ(printed(target), printed(source));
    EXPECT_EQ(target.toString(), source.toString());

    // And the target owns what it took.
    target.setPhoneNumber("000");
    EXPECT_EQ(source.getPhoneNumber(), "555-0101");

    // Repeats the check on an address by itself, with assignment over existing values. The name
    // and the date below are copied by construction instead.
    AddressType to("w", "x", "y", "z");
    const AddressType from("Elm Road", "Oakdale", "CA", "987");
    to = from;
    to.setStreet("Oak Lane");
    EXPECT_EQ(from.getStreet(), "Elm Road");
    EXPECT_EQ(to.toString(), "Oak Lane\nOakdale, CA, 987");

    PersonType name("Ann", "Lee");
    PersonType other = name;
    other.setLastName("Fox");
    EXPECT_EQ(name.getNameKey(), "Lee Ann");
    EXPECT_EQ(other.getNameKey(), "Fox Ann");

    DateType date(7, 4, 1990);
    DateType dateCopy = date;
    dateCopy.setMonth(12);
    EXPECT_EQ(date.toString(), "7/4/1990");
}

// Every field of one record, as text the caller holds.
struct FieldTexts {
    // The views own nothing, so the caller's text has to live until setFromText returns. The tests
    // fill this struct by position, and two swapped texts would still compile, so the member order
    // matters.
    std::string_view firstName;
    std::string_view lastName;
    std::string_view street;
    std::string_view city;
    std::string_view state;
    std::string_view zip;
    DateType birthDate;
    std::string_view phoneNumber;
    std::string_view status;
};

// Replaces every field of `entry` through its setters, as a load fills an entry.
void setFromText(ExtPersonType& entry, const FieldTexts& fields) {
    // Each setter must copy the bytes behind its view, since the caller is free to overwrite them
    // as soon as this returns. The address goes in through the overload of setAddress that takes
    // four texts.
    entry.setFirstName(fields.firstName);
    entry.setLastName(fields.lastName);
    entry.setAddress(fields.street, fields.city, fields.state, fields.zip);
    entry.setBirthDate(fields.birthDate);
    entry.setPhoneNumber(fields.phoneNumber);
    entry.setStatus(fields.status);
}

TEST(RecordValues, SettingFromTextReplacesEveryFieldWithCopies) {
    // Long texts over short ones and the reverse: a field's old room must
    // neither leak into the new value nor keep the caller's text.
    const std::string longText(40, 'L');
    // The views are cut by offset: "Ann" is at 0, "Lee" at 4, "Elm Road" at 8 with length 8,
    // "Oakdale" at 17, "CA" at 25, "987" at 28, the phone at 32, and "friend" runs from 41 to the
    // end. Changing this text means recounting them.
    std::string text = "Ann Lee Elm Road Oakdale CA 987 555-0101 friend";
    const std::string_view view = text;
    // Long and short values are mixed so that the call below puts shorter text over 40-byte fields
    // as well as longer text over one-letter ones.
    ExtPersonType entry("Zed", longText, AddressType(longText, "b", longText, "d"),
                        DateType(1, 2, 3), longText, "s");
    setFromText(entry, {view.substr(0, 3), view.substr(4, 3), view.substr(8, 8), view.substr(17, 7),
                        view.substr(25, 2), view.substr(28, 3), DateType(7, 4, 1990),
                        view.substr(32, 8), view.substr(41)});
    // Overwrites the bytes the views pointed at, keeping the length. A field that had kept a view
    // instead of a copy would now print as a run of '#'.
    text.assign(text.size(), '#');
    EXPECT_EQ(printed(entry), printed(annLee()));
    EXPECT_EQ(entry.getNameKey(), "Lee Ann");

    // Now long texts replace short ones and empty texts replace the rest. The result is compared
    // with an entry constructed from the same values, so setting and constructing must lead to the
    // same record.
    setFromText(entry, {longText, "", "", longText, "", longText, DateType(), "", longText});
    EXPECT_EQ(printed(entry),
              printed(ExtPersonType(longText, "", AddressType("", longText, "", longText),
                                    DateType(), "", longText)));
}

TEST(RecordValues, GettersAndSettersCopy) {
    ExtPersonType entry = annLee();
    AddressType address = entry.getAddress();
    address.setCity("Elmtown");
    DateType date = entry.getBirthDate();
    date.setMonth(12);
    std::string first = entry.getFirstName();
    first += "na";
    EXPECT_EQ(printed(entry), printed(annLee())) << "a getter handed out a reference";

    // Checks the other side of the border: once the values are set, changing the caller's address
    // and date must not reach into the entry.
    entry.setAddress(address);
    entry.setBirthDate(date);
    address.setCity("Changed after set");
    date.setMonth(1);
    EXPECT_EQ(entry.getAddress().getCity(), "Elmtown");
    EXPECT_EQ(entry.getBirthDate().getMonth(), 12);

    std::string status = "friend";
    entry.setStatus(status);
    status[0] = 'F';
    EXPECT_EQ(entry.getStatus(), "friend");
}

TEST(RecordForms, EntryFormsAreReachedThroughTheNameRecord) {
    const ExtPersonType entry = annLee();
    // A base reference has to give the entry's forms, so toString and print are virtual. If an
    // override stopped matching the base signature, this call would fall back to the name alone.
    const PersonType& asName = entry;
    EXPECT_EQ(asName.toString(), entry.toString());
    EXPECT_EQ(printed(asName), printed(entry));

    // A sliced copy is only a name.
    const PersonType sliced = entry;
    EXPECT_EQ(sliced.toString(), "Lee, Ann");
    EXPECT_EQ(printed(sliced), "Ann Lee\n");
}

TEST(RecordForms, PrintLeavesStreamFormattingAlone) {
    const ExtPersonType entry = annLee();
    // Taken from a stream with default settings before the other one is altered, so it is the
    // plain text to expect.
    const std::string plain = printed(entry);

    std::ostringstream out;
    // With formatted output these settings would show at once: the first item would be padded with
    // '*' to 12, the width would fall back to 0, and 1990 would come out in hexadecimal as 7C6.
    out.width(12);
    out.fill('*');
    out.setf(std::ios::hex, std::ios::basefield);
    out.setf(std::ios::showpos | std::ios::uppercase | std::ios::left);
    const std::ios::fmtflags flags = out.flags();

    entry.print(out);
    DateType(13, 0, -5).print(out);
    PersonType("Bo", "Fox").print(out);
    AddressType("1", "2", "3", "4").print(out);

    EXPECT_EQ(out.str(), plain + "13 0 -5\nBo Fox\n1\n2\n3\n4\n");
    EXPECT_EQ(out.flags(), flags);
    // Formatted insertion of a text or number resets the width to 0, so a width still at 12 means
    // that none took place on this stream.
    EXPECT_EQ(out.width(), 12);
    EXPECT_EQ(out.fill(), '*');
    EXPECT_TRUE(out.good());
}

TEST(RecordForms, EveryLineEndFlushes) {
    const ExtPersonType entry = annLee();
    // The lambdas capture nothing, so each converts to the plain function pointer in the table.
    // The name row calls PersonType::print by its qualified name, since a virtual call would print
    // all eight lines of the entry.
    const struct {
        const char* what;
        void (*print)(const ExtPersonType&, std::ostream&);
        std::size_t lines;
    } cases[] = {
        {"entry", [](const ExtPersonType& e, std::ostream& out) { e.print(out); }, 8},
        {"name", [](const ExtPersonType& e, std::ostream& out) { e.PersonType::print(out); }, 1},
        {"address", [](const ExtPersonType& e, std::ostream& out) { e.getAddress().print(out); },
         4},
        {"date", [](const ExtPersonType& e, std::ostream& out) { e.getBirthDate().print(out); }, 1},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the flush positions counted from the start of that
        // case's text.
        SyncRecorder recorder;
        std::ostream out(&recorder);
        c.print(entry, out);
        // The count catches a single flush at the end, and the positions catch flushes at the
        // wrong place: "Ann Lee\n" is 8 bytes, so its one flush must come after byte 8.
        EXPECT_EQ(recorder.syncs().size(), c.lines) << c.what;
        // Each flush comes right after a line feed, and only there.
        EXPECT_EQ(recorder.syncs(), lineEndsOf(recorder.text())) << c.what;
    }
}

}  // namespace
