// Fuzzes the data file: arbitrary bytes as data.txt, loaded and saved by the
// address book, then loaded and written once more.
//
// What is checked, for every input x, against a reading of x made here
// with the standard library's own tools (std::getline, >> std::string,
// >> int) instead of the program's reader:
//   1. load(x) is refused exactly when x holds a fault, and with the one
//      line on standard error that names the first fault and its line:
//      more lines after the empty line that ends the book, a name line not
//      of one or two words, a date line not of at most three ints and
//      blanks, or a second byte-order mark in front of the first name;
//      when x has none of these, two records of one name key, named by
//      the first record whose key came before. Lines are those of
//      std::getline after one leading byte-order mark, each without the
//      CRs that end it.
//   2. Otherwise load(x) holds one entry per record of x.
//   3. Inserting the records of x one at a time, in file order, gives the
//      same tree (the same saved bytes) as load(), which builds it in bulk.
//   4. save() succeeds and writes whole eight-line records, one per entry.
//   5. Loading the saved file s = save(load(x)) again gives as many
//      entries, and writing them gives s again, byte for byte: no field
//      ends in a CR, so none is taken for a line end by the next load.
//
// x itself is not a fixed point in general: loading drops the blanks
// around the words of a name line, rewrites a date line as three plain
// numbers (0 for a missing one), drops the CRs that end lines and a
// leading byte-order mark, completes a record cut off by the end of the
// file with empty fields, and the pre-order of the tree is not the order
// of x.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "records/ExtPersonType.h"
#include "storage/DataFileRecords.h"

using namespace addressbook;

namespace {

using fuzz::check;

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// What x must load as: the fault that refuses it ("" for none), and the
// number of its records.
struct Expected {
    std::string fault;
    std::size_t entries = 0;
};

std::string lineFault(std::size_t index, const char* reason) {
    return "line " + std::to_string(index + 1) + ": " + reason;
}

// Why a date line is not at most three ints and blanks, or nullptr.
const char* dateFault(const std::string& line) {
    std::istringstream in(line);
    for (int number = 0; number < 3; ++number) {
        in >> std::ws;
        if (in.eof()) {
            return nullptr;
        }
        int value = 0;
        if (!(in >> value)) {
            // A number out of range is read as the limit it passed.
            return value != 0 ? "a date number must be between -2147483648 and 2147483647"
                              : "a date must be three numbers";
        }
        if (const int next = in.peek();
            next != std::char_traits<char>::eof() && !std::isspace(next)) {
            return "a date must be three numbers";
        }
    }
    in >> std::ws;
    return in.eof() ? nullptr : "a date must be three numbers";
}

Expected expectedLoad(std::string_view bytes) {
    if (bytes.starts_with(kMark)) {
        bytes.remove_prefix(kMark.size());
    }
    std::vector<std::string> lines;
    {
        std::istringstream in{std::string(bytes)};
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
    }
    std::map<std::string, std::size_t> firstWithKey;
    std::string repeat;
    std::size_t records = 0;
    for (std::size_t at = 0; at < lines.size(); at += 8) {
        if (lines[at].empty()) {
            for (std::size_t after = at + 1; after < lines.size(); ++after) {
                if (!lines[after].empty()) {
                    return {"empty line " + std::to_string(at + 1) + " before more records"};
                }
            }
            break;
        }
        std::istringstream in(lines[at]);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        if (words.empty() || words.size() > 2) {
            return {lineFault(at, "a name must be one or two words")};
        }
        if (at == 0 && words[0].starts_with(kMark)) {
            return {lineFault(at, "a name must not begin with a byte-order mark")};
        }
        if (at + 1 < lines.size()) {
            if (const char* fault = dateFault(lines[at + 1])) {
                return {lineFault(at + 1, fault)};
            }
        }
        words.resize(2);
        ++records;
        const auto [first, isNew] = firstWithKey.emplace(words[1] + " " + words[0], at);
        if (!isNew && repeat.empty()) {
            const std::string name = words[1].empty() ? words[0] : words[0] + " " + words[1];
            repeat = lineFault(at, "a second entry for ") + name + " (the first is at line " +
                     std::to_string(first->second + 1) + ")";
        }
    }
    return {repeat, repeat.empty() ? records : 0};
}

using fixtures::CapturedErrors;

// The records of `bytes` as the program's reader gives them, in file order.
std::vector<ExtPersonType> readRecords(std::string_view bytes) {
    const DataFileRecords reader(bytes);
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
    const Expected expected = expectedLoad(input);

    std::istringstream noInput;
    std::ostringstream noOutput;
    fuzz::Book book(noInput, noOutput, path);
    bool loaded = false;
    std::string errors;
    {
        const CapturedErrors caught;
        loaded = book.load();
        errors = caught.text();
    }
    if (!expected.fault.empty()) {
        check(!loaded, "load() takes a file with a fault");
        check(errors == "Error: Could not load " + path + ": " + expected.fault + "\n",
              "load() names another fault than the first one, or another line");
        check(fuzz::readFile(path) == input, "a refused load changed the file");
        return 0;
    }
    check(loaded && errors.empty(), "load() refuses a file without a fault");
    const std::size_t entries = fuzz::countEntries(book.top());
    check(entries == expected.entries, "load() does not hold one entry per record of the file");

    check(book.save(), "save() failed");
    const std::string saved = fuzz::readFile(path);
    const std::vector<std::string> savedList = savedRecords(saved);
    check(savedList.size() == entries, "the saved file does not hold one record per entry");

    fuzz::Tree oneByOne;
    for (const ExtPersonType& record : readRecords(input)) {
        oneByOne.insert(record);
    }
    check(fuzz::recordsOf(oneByOne) == saved,
          "inserting the records one at a time builds another tree than load()");

    fuzz::Book again(noInput, noOutput, path);
    check(again.load(), "the saved file does not load");
    check(fuzz::countEntries(again.top()) == entries,
          "reloading the saved file gives another number of entries");
    check(fuzz::recordsOf(again) == saved, "a saved file is not saved again to the same bytes");
    return 0;
}
