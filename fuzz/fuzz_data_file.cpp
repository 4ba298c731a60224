// Fuzzes the data file: arbitrary bytes as data.txt, loaded and saved by the
// address book, then loaded and written once more.
//
// What is checked, for every input x:
//   1. load(x) holds one entry per distinct name key among the records of x,
//      counted here independently: records are the eight-line groups of
//      std::getline lines up to the first empty name line, and a name line's
//      key is its second word, a blank and its first word (a line with no
//      word at all is its own first name). So the book never has more
//      entries than x has records.
//   2. Inserting the records of x one at a time, in file order, gives the
//      same tree (the same saved bytes) as load(), which builds it in bulk.
//   3. save() succeeds and writes whole eight-line records, one per entry.
//   4. Loading the saved file s = save(load(x)) again gives as many entries,
//      and writing them gives s again, byte for byte: after one save/load
//      cycle the file is a fixed point, except as stated below.
//
// Where the fixed point cannot hold, and why:
//   - x itself is not one in general. Loading drops the words of a name line
//     after the second and the blanks around them (a CR before a CRLF line
//     end among them), rewrites a date line as three plain numbers (0 for a
//     missing or unreadable one), completes a record cut off by the end of
//     the file with empty fields, drops a record whose name key came before,
//     ignores everything after an empty name line, and the pre-order of the
//     tree is not the order of x. All of these are settled by one cycle:
//     a saved name line is "First Last" of single words, or "First " when
//     the last name is empty, and both read back as the same two names; a
//     CR is white space to the word split, so no such name holds one, while
//     the other text fields keep any CR and read back whole; dates are
//     written in plain decimal and read back as the same numbers.
//   - A name line with no word at all (only blanks, tabs, CRs, ...) is kept
//     whole as the first name, and the last name is empty, so it is saved
//     as that line plus " ", which reads back as a first name one blank
//     longer. Such an entry grows by one blank on every cycle and is never
//     a fixed point. Its key grows with it, and where another key extends
//     the old key by a byte below ' ' (a tab, a CR, a control byte) the two
//     swap order, so the tree's shape and the record order of the saved file
//     may change too. What still holds: as many entries, distinct keys stay
//     distinct, and the second file holds exactly the records of the first,
//     each blank-only name line lengthened by one blank, in some order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "records/ExtPersonType.h"
#include "records/Text.h"
#include "storage/BookRecords.h"

namespace {

using fuzz::check;

bool isBlankOnly(std::string_view line) {
    return std::all_of(line.begin(), line.end(), isBlankByte);
}

// The number of distinct name keys among the records of `bytes`, read
// without the program's reader.
std::size_t expectedEntries(std::string_view bytes) {
    const std::vector<std::string_view> lines = fuzz::splitLines(bytes);
    std::set<std::string> keys;
    for (std::size_t at = 0; at < lines.size() && !lines[at].empty(); at += 8) {
        const std::string_view line = lines[at];
        std::vector<std::string_view> words;
        for (std::size_t start = 0; start < line.size();) {
            std::size_t end = start;
            while (end < line.size() && !isBlankByte(line[end])) {
                ++end;
            }
            if (end > start) {
                words.push_back(line.substr(start, end - start));
            }
            start = end + 1;
        }
        const std::string_view first = words.empty() ? line : words[0];
        const std::string_view last = words.size() > 1 ? words[1] : std::string_view();
        keys.insert(std::string(last).append(" ").append(first));
    }
    return keys.size();
}

// The records of `bytes` as the program's reader gives them, in file order.
std::vector<ExtPersonType> readRecords(std::string_view bytes) {
    const BookRecords reader(bytes);
    std::vector<ExtPersonType> records(reader.places().size());
    for (std::size_t at = 0; at < records.size(); ++at) {
        reader.fill(reader.places()[at], records[at]);
    }
    return records;
}

// The eight-line records of a saved file; checks that it is made of them.
std::vector<std::string> savedRecords(std::string_view saved) {
    check(saved.empty() || saved.back() == '\n', "a saved file does not end with a line end");
    const std::vector<std::string_view> lines = fuzz::splitLines(saved);
    check(lines.size() % 8 == 0, "a saved file is not whole eight-line records");
    std::vector<std::string> records;
    for (std::size_t at = 0; at < lines.size(); at += 8) {
        std::string record;
        for (std::size_t line = at; line < at + 8; ++line) {
            record.append(lines[line]).append(1, '\n');
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::workDir() + "/data.txt";
    fuzz::writeFile(path, input);

    std::istringstream noInput;
    std::ostringstream noOutput;
    fuzz::Book book(noInput, noOutput, path);
    if (!book.load()) {
        // More lines after the empty line that ends the book: refused, and
        // the file must not be saved over (the e2e and unit tests show the
        // rule); standard error has said so.
        return 0;
    }
    const std::size_t entries = fuzz::countEntries(book.top());
    check(entries == expectedEntries(input),
          "load() does not hold one entry per distinct name key of the file");

    check(book.save(), "save() failed");
    const std::string saved = fuzz::readFile(path);
    const std::vector<std::string> savedList = savedRecords(saved);
    check(savedList.size() == entries, "the saved file does not hold one record per entry");

    fuzz::Tree oneByOne;
    for (const ExtPersonType& record : readRecords(input)) {
        oneByOne.insert(record);
    }
    check(fuzz::recordsOf(oneByOne.top()) == saved,
          "inserting the records one at a time builds another tree than load()");

    fuzz::Book again(noInput, noOutput, path);
    again.load();
    check(fuzz::countEntries(again.top()) == entries,
          "reloading the saved file gives another number of entries");
    const std::string resaved = fuzz::recordsOf(again.top());

    bool blankOnlyName = false;
    std::vector<std::string> grown = savedList;
    for (std::string& record : grown) {
        const std::size_t nameEnd = record.find('\n');
        if (isBlankOnly(std::string_view(record).substr(0, nameEnd))) {
            blankOnlyName = true;
            record.insert(nameEnd, " ");
        }
    }
    if (!blankOnlyName) {
        check(resaved == saved, "a saved file is not saved again to the same bytes");
    } else {
        std::vector<std::string> resavedList = savedRecords(resaved);
        std::sort(grown.begin(), grown.end());
        std::sort(resavedList.begin(), resavedList.end());
        check(resavedList == grown,
              "a saved file with blank-only names is not saved again to the same records, "
              "those names one blank longer");
    }
    return 0;
}
