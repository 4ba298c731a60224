// Bytes a careless program would mangle: NUL bytes, invalid UTF-8, control
// characters, bytes above 0x7f in name keys, and CR LF line ends typed at
// the console. Text is bytes throughout: nothing is converted or cut short.
#include <string>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

using namespace std::string_literals;

TEST(HostileBytes, FieldsKeepNulsInvalidUtf8AndControlCharacters) {
    // The names hold no white space, so they pass the one-word rule.
    const Entry odd{"A\0n\xc2\xa0"s,   // NUL, then a UTF-8 no-break space
                    "L\xff\xfe\x80"s,  // not UTF-8 at all
                    "\x01\x02\x1b[31mred\x1b[0m\x7f"s,
                    "\xc3\x28"s,  // a broken two-byte sequence
                    "C\tA\v"s,    // white space is fine outside names
                    "\0"s,        // a lone NUL is not an empty answer
                    7,
                    4,
                    1990,
                    "\x08\x08\x07"s,
                    "fr\0iend"s};
    const std::string query = lines({"5", "fr", "5", "fr\0iend"s, "5", "fr\0iend\0"s, "3",
                                     "L\xff\xfe"s, "3", "L\xff\xfe\x80"s});
    const std::string shown = menu() + kStatusPrompt + menu() + kStatusPrompt + block(odd) +
                              menu() + kStatusPrompt + menu() + kLastnamePrompt + menu() +
                              kLastnamePrompt + block(odd);

    Sandbox sandbox;
    const RunResult first = sandbox.run(add(odd) + lines({"1"}) + query + "8\n");
    EXPECT_TRUE(cleanRun(first));
    EXPECT_EQ(first.out, session(menu() + kAddPrompts + menu() + block(odd) + shown + menu()));
    EXPECT_EQ(first.data, record(odd));

    const RunResult second = sandbox.run(lines({"1"}) + query + "8\n");
    EXPECT_TRUE(untouchedRun(second));
    EXPECT_EQ(second.out, session(menu() + block(odd) + shown + menu()));
    EXPECT_EQ(second.data, record(odd));
}

TEST(HostileBytes, NamesThatDifferOnlyAfterANulAreTwoEntries) {
    const Entry plain = person("Ann", "Lee");
    const Entry nul = person("Ann\0"s, "Lee");
    const Entry nulInside = person("Ann\0x"s, "Lee");

    // From the console: all three are kept, and each deletes only itself.
    const RunResult typed = runOnce(std::nullopt, add(nulInside) + add(plain) + add(nul) +
                                                      lines({"1", "7", "Lee", "Ann\0"s, "1", "8"}));
    EXPECT_TRUE(cleanRun(typed));
    EXPECT_EQ(typed.out,
              session(menu() + kAddPrompts + menu() + kAddPrompts + menu() + kAddPrompts + menu() +
                      blocks({plain, nul, nulInside}) + menu() + kLastNamePrompt +
                      kFirstNamePrompt + menu() + blocks({plain, nulInside}) + menu()));
    EXPECT_EQ(typed.data, records({nulInside, plain}));

    // From the data file: the same three keys make the same book.
    const RunResult loaded =
        runOnce(records({nulInside, plain, nul}), addAndDelete() + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(loaded));
    EXPECT_EQ(loaded.out,
              session(kAddedAndDeleted + menu() + blocks({plain, nul, nulInside}) + menu()));
    EXPECT_EQ(loaded.data, records({nulInside, plain, nul}));
}

TEST(HostileBytes, NameKeysCompareAsUnsignedBytes) {
    // 0x7f and bytes above 0x7f sort after every letter; a shorter key that
    // is a prefix of another sorts first.
    const Entry abe = person("X", "Abe");
    const Entry zed = person("X", "Zed");
    const Entry del = person("X", "\x7f");
    const Entry umlaut = person("X", "\xc3\x96lund");
    const Entry high = person("X", "\xff");
    const Entry prefix = person("X", "Ze");
    const std::vector<Entry> added = {umlaut, abe, high, zed, del, prefix};
    const std::string inOrder = blocks({abe, prefix, zed, del, umlaut, high});
    // Tree: umlaut / abe high / - zed / del ... ; abe's right is zed, whose
    // left is prefix and whose right is del.
    const std::string preOrder = records({umlaut, abe, zed, prefix, del, high});

    std::string typed;
    std::string dialogue;
    for (const Entry& entry : added) {
        typed += add(entry);
        dialogue += menu() + kAddPrompts;
    }
    const RunResult viaConsole = runOnce(std::nullopt, typed + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(viaConsole));
    EXPECT_EQ(viaConsole.out, session(dialogue + menu() + inOrder + menu()));
    EXPECT_EQ(viaConsole.data, preOrder);

    const RunResult viaFile = runOnce(records(added), addAndDelete() + lines({"1", "8"}));
    EXPECT_TRUE(cleanRun(viaFile));
    EXPECT_EQ(viaFile.out, session(kAddedAndDeleted + menu() + inOrder + menu()));
    EXPECT_EQ(viaFile.data, preOrder);
}

TEST(HostileBytes, CarriageReturnsTypedAtTheConsole) {
    // The CRs that end a line are its line end's, as in the data file:
    // "1\r" is option 1, "Bob\r" the name Bob, "Moe\r" the last name that
    // option 3 finds, and a line of CRs an empty answer. A CR inside an
    // answer is kept.
    const Entry ann = person("Ann", "Lee");
    Entry bob = person("Bob", "Moe", 7, "pal");
    bob.street = "\rElm";
    bob.city = "C\rD";
    bob.state = "S";
    bob.zip = "Z";
    bob.day = 4;
    bob.phone = "555";
    const Conversation talk = converse({
        {menu(), "1\r"},
        {block(ann) + menu(), "\r"},
        {kEnterValue + kOption, "6\r\r"},
        {kFirstNamePrompt, "\r"},
        {kEnterValue + kFirstNamePrompt, "Bob\r"},
        {kLastNamePrompt, "Moe\r\r"},
        {"Enter street: ", "\r\r"},
        {kEnterValue + "Enter street: ", "\rElm"},
        {"Enter city: ", "C\rD\r"},
        {"Enter state: ", "S"},
        {"Enter zip: ", "Z"},
        {"Enter month number of birth: ", "7\r"},
        {"Enter day of month of birth: ", " 4\r"},
        {"Enter year of birth: ", "1990\r"},
        {"Enter phone number: ", "555\r"},
        {"Enter status: ", "\r"},
        {kEnterValue + "Enter status: ", "pal\r"},
        {menu(), "3\r"},
        {kLastnamePrompt, "Moe\r"},
        {block(bob) + menu(), "5\r"},
        {kStatusPrompt, "pal\r\r\r"},
        {block(bob) + menu(), "8\r"},
    });
    const RunResult run = runOnce(record(ann), talk.typed);
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.out, session(talk.printed));
    EXPECT_EQ(run.data, records({ann, bob}));
}

}  // namespace
}  // namespace e2e
