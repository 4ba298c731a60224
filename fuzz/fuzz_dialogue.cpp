// Fuzzes the whole session: arbitrary bytes as the console input of
// AddressBook::run() over a small book, written afresh for every input.
//
// Whatever the input, the session must end as "8 - Save and Exit" ends it:
// run() returns EXIT_SUCCESS, the output begins with "Address book loaded."
// and ends with "Address book saved.", the book in memory is still a search
// tree (its in-order name keys strictly ascending), the data file holds
// exactly its records or, untouched by a session that added or deleted
// nothing, the file as written, and that file loads again to the same entries, which
// are written back to the same bytes: the CRs that end a line of input are
// its line end's, so no field ends in one for the next load to take for
// part of a line end, and no name keeps a byte-order mark in front for the
// next load to take for the file's own (should all entries be deleted and
// a new one become the first saved). Crashes and leaks are caught by the
// sanitizers, hangs by libFuzzer's -timeout; -max_len bounds the work per
// input, since every line is at most one menu action.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "tree/TreeWalk.h"

using namespace addressbook;

namespace {

using fuzz::check;

// Seven entries, in an order that gives the tree every kind of node: the
// root Moss and Dunn have two children, Tate only a right one and Bell Zoe
// only a left one (Bell Ann); Fox, West and Bell Ann are leaves. Two share a
// last name, three a birth month and three a status.
constexpr std::string_view kBook =
    "Mia Moss\n3 14 1990\n1 Elm St\nAda\nOK\n74820\n555-0101\nFriend\n"
    "Dan Dunn\n7 4 1985\n22 Oak Ave\nBoise\nID\n83702\n555-0102\nFamily\n"
    "Tia Tate\n3 1 2001\n9 Pine Rd\nReno\nNV\n89501\n555-0103\nFriend\n"
    "Zoe Bell\n12 31 1970\n5 Lake Dr\nTroy\nNY\n12180\n555-0104\nBusiness\n"
    "Fay Fox\n3 9 1999\n8 Hill Ct\nOrem\nUT\n84057\n555-0105\nFriend\n"
    "Wes West\n0 0 0\n\n\n\n\n\n\n"
    "Ann Bell\n1 2 1960\n3 Bay St\nErie\nPA\n16501\n555-0106\nFamily\n";

bool isSearchTree(const TreeNode* top) {
    bool ascending = true;
    bool first = true;
    std::string previous;
    walkInOrder(top, [&](const TreeNode& node) {
        std::string key = node.entry.getNameKey();
        if (!first && !(previous < key)) {
            ascending = false;
        }
        first = false;
        previous = std::move(key);
    });
    return ascending;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::workDir() + "/data.txt";
    fuzz::writeFile(path, kBook);

    std::string records;
    std::size_t entries = 0;
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        fuzz::EndsSink sink;
        std::ostream out(&sink);
        fuzz::Book book(in, out, path);
        check(book.run() == EXIT_SUCCESS, "run() did not return EXIT_SUCCESS");
        check(sink.head().starts_with("Address book loaded.\n"),
              "the output does not begin with \"Address book loaded.\"");
        check(endsWith(sink.tail(), "Address book saved.\n"),
              "the output does not end with \"Address book saved.\"");
        check(isSearchTree(book.top()), "the book is no longer a search tree");
        records = fuzz::recordsOf(book);
        entries = fuzz::countEntries(book.top());
    }  // the session's hold on its book ends with it

    const std::string saved = fuzz::readFile(path);
    check(saved == records || saved == kBook,
          "the data file holds neither the book nor the file as it was loaded");
    std::istringstream noInput;
    std::ostringstream noOutput;
    fuzz::Book again(noInput, noOutput, path);
    check(again.load(), "the data file does not load again");
    check(fuzz::countEntries(again.top()) == entries,
          "the data file reloads to another number of entries");
    check(fuzz::recordsOf(again) == records, "the data file does not reload to the same book");
    return 0;
}
