// Helpers shared by the fuzz targets: a scratch directory per process (the
// tests' temporary directory), whole file reads and writes, access to the tree behind a book, and
// stream buffers for feeding and collecting bytes.
#ifndef ADDRESSBOOK_FUZZ_FUZZSUPPORT_H
#define ADDRESSBOOK_FUZZ_FUZZSUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "console/AddressBook.h"
#include "fixtures.h"
#include "tree/EntryTree.h"
#include "tree/TreeNode.h"
#include "tree/TreeWalk.h"

using namespace addressbook;

namespace fuzz {

// A failed check is a finding: say what broke and abort, so that libFuzzer
// saves the input as a crash.
inline void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "\nCHECK FAILED: %s\n", what);
        std::abort();
    }
}

// A directory of our own, made once per process under $TMPDIR (or /tmp) and
// removed at exit.
inline const std::string& workDir() {
    static const fixtures::TempDir dir("addressbook-fuzz-");
    static const std::string path = dir.path().string();
    return path;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    check(static_cast<bool>(file), "writing the input file failed");
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    check(static_cast<bool>(file), "the data file cannot be opened");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An address book whose tree can be inspected.
class Book : public AddressBook {
public:
    using AddressBook::AddressBook;
    const TreeNode* top() const { return root; }
};

// An entry tree whose top can be inspected.
class Tree : public EntryTree {
public:
    const TreeNode* top() const { return root; }
};

inline std::size_t countEntries(const TreeNode* top) {
    std::size_t count = 0;
    walkPreOrder(top, [&count](const TreeNode&) { ++count; });
    return count;
}

// The bytes the data file would get for `tree`.
inline std::string recordsOf(const EntryTree& tree) {
    std::ostringstream out;
    tree.writeRecords(out);
    return std::move(out).str();
}

// An output sink that keeps only the first and the last few bytes written,
// so that a long session costs no memory.
class EndsSink : public std::streambuf {
public:
    static constexpr std::size_t kKeep = 64;

    const std::string& head() const { return head_; }
    std::string tail() const {
        return tail_.size() > kKeep ? tail_.substr(tail_.size() - kKeep) : tail_;
    }

protected:
    std::streamsize xsputn(const char* from, std::streamsize count) override {
        const auto size = static_cast<std::size_t>(count);
        if (head_.size() < kKeep) {
            head_.append(from, std::min(size, kKeep - head_.size()));
        }
        if (size >= kKeep) {
            tail_.assign(from + size - kKeep, kKeep);
        } else {
            tail_.append(from, size);
            if (tail_.size() > 16 * kKeep) {
                tail_.erase(0, tail_.size() - kKeep);
            }
        }
        return count;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string head_;
    std::string tail_;
};

// The lines of `bytes` as std::getline reads them: a final line feed ends
// the last line and starts no new one.
inline std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace fuzz

#endif  // ADDRESSBOOK_FUZZ_FUZZSUPPORT_H
