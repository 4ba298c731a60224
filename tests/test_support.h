// Small helpers shared by the unit tests: entries made from a name, listings
// taken apart, and stream buffers that record or count what passes through
// them. The temporary directory and standard error caught are fixtures.h's,
// the tree's own helpers are in tree/tree_support.h.
#ifndef ADDRESSBOOK_TESTS_TEST_SUPPORT_H
#define ADDRESSBOOK_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "entries.h"
#include "fixtures.h"
#include "records/ExtPersonType.h"

using namespace addressbook;

namespace testing_support {

using fixtures::CapturedErrors;
using fixtures::TempDir;

// An entry whose other fields are derived from its name, so that a block
// printed with the wrong entry's fields shows up in a text comparison.
inline fixtures::Entry tagged(const std::string& last, const std::string& first = "x") {
    const std::string tag = last + "/" + first;
    fixtures::Entry e = fixtures::person(first, last);
    e.street = "street " + tag;
    e.city = "city " + tag;
    e.state = "st";
    e.zip = "0" + tag;
    e.month = static_cast<int>(last.size());
    e.day = static_cast<int>(first.size());
    e.year = 1900;
    e.phone = "phone " + tag;
    e.status = "status " + tag;
    return e;
}

inline ExtPersonType makeEntry(const std::string& last, const std::string& first = "x") {
    return fixtures::entryOf(tagged(last, first));
}

// The entry block a listing prints for `entry`.
inline std::string blockOf(const ExtPersonType& entry) { return entry.toString() + "\n\n"; }

// The blocks of `entries`, in the given order.
inline std::string blocksOf(const std::vector<ExtPersonType>& entries) {
    std::string text;
    for (const ExtPersonType& entry : entries) {
        text += blockOf(entry);
    }
    return text;
}

// The first line ("Last, First") of every entry block of a listing. The
// listing must be made of six-line blocks, the sixth line empty, which holds
// for entries whose fields contain no line feed.
inline std::vector<std::string> namesOf(const std::string& listing) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < listing.size()) {
        const std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "listing ends without a line end: " << listing.substr(start);
            break;
        }
        lines.push_back(listing.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> names;
    if (lines.size() % 6 != 0) {
        ADD_FAILURE() << "listing of " << lines.size() << " lines is not whole entry blocks";
    }
    for (std::size_t at = 0; at + 6 <= lines.size(); at += 6) {
        names.push_back(lines[at]);
        if (!lines[at + 5].empty()) {
            ADD_FAILURE() << "entry block of " << lines[at] << " not closed by an empty line";
        }
    }
    return names;
}

// The last names of namesOf(), for trees whose keys are single words.
inline std::vector<std::string> lastNamesOf(const std::string& listing) {
    std::vector<std::string> names = namesOf(listing);
    for (std::string& name : names) {
        name = name.substr(0, name.find(", "));
    }
    return names;
}

// A stream buffer that keeps what is written and notes the number of bytes
// written so far at every sync() (every flush of a stream over it).
class SyncRecorder : public std::streambuf {
public:
    const std::string& text() const { return text_; }
    const std::vector<std::size_t>& syncs() const { return syncs_; }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        text_.append(data, static_cast<std::size_t>(size));
        return size;
    }
    int sync() override {
        syncs_.push_back(text_.size());
        return 0;
    }

private:
    std::string text_;
    std::vector<std::size_t> syncs_;
};

// The positions just after every line feed of `text`: where an output that
// flushes at each line end syncs.
inline std::vector<std::size_t> lineEndsOf(const std::string& text) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n') {
            ends.push_back(at + 1);
        }
    }
    return ends;
}

// A stream buffer that keeps only counts and both ends of what is written:
// for listings far too large to hold as text.
class CountingBuffer : public std::streambuf {
public:
    explicit CountingBuffer(std::size_t keep) : keep_(keep) {}

    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t lineFeeds() const { return lineFeeds_; }
    const std::string& head() const { return head_; }
    // The last `keep` bytes written (fewer if fewer were written).
    std::string tail() const {
        if (bytes_ < keep_) {
            return ring_.substr(0, static_cast<std::size_t>(bytes_));
        }
        const std::size_t at = static_cast<std::size_t>(bytes_ % keep_);
        return ring_.substr(at) + ring_.substr(0, at);
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            take(&byte, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        take(data, static_cast<std::size_t>(size));
        return size;
    }

private:
    void take(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const char byte = data[i];
            if (head_.size() < keep_) {
                head_.push_back(byte);
            }
            if (ring_.size() < keep_) {
                ring_.push_back(byte);
            } else {
                ring_[static_cast<std::size_t>(bytes_ % keep_)] = byte;
            }
            lineFeeds_ += byte == '\n' ? 1 : 0;
            ++bytes_;
        }
    }

    std::size_t keep_;
    std::uint64_t bytes_ = 0;
    std::uint64_t lineFeeds_ = 0;
    std::string head_;
    std::string ring_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << "could not write " << path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support

#endif  // ADDRESSBOOK_TESTS_TEST_SUPPORT_H
