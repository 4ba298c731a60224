// What the tests, the benchmarks and the fuzz targets all build their cases
// from, needing neither GoogleTest nor the program's code:
//
//   Entry, person()     an entry as text, and the one builder that fills
//                       every field of one; other entries start from it and
//                       change only the fields they are about
//   kAnn, kBob, ...     the sample people
//   record(), records() an entry's record in the data file
//   TempDir             a fresh directory, removed with all in it
//   CapturedStream      what a standard stream prints, caught
//   NullBuf             a stream buffer that throws away what it gets
//
// entries.h turns an Entry into the program's own ExtPersonType.
#ifndef ADDRESSBOOK_TESTS_FIXTURES_H
#define ADDRESSBOOK_TESTS_FIXTURES_H

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fixtures {

// An entry as the user types it and the data file holds it: every field as
// text but the three numbers of the birth date.
struct Entry {
    std::string first;
    std::string last;
    std::string street;
    std::string city;
    std::string state;
    std::string zip;
    int month = 0;
    int day = 0;
    int year = 0;
    std::string phone;
    std::string status;
};

// An entry whose every field tells which person it belongs to, so that a
// field taken from the wrong entry shows.
inline Entry person(const std::string& first, const std::string& last, int month = 1,
                    const std::string& status = "friend") {
    return Entry{.first = first,
                 .last = last,
                 .street = "1 " + first + " Road",
                 .city = last + "ville",
                 .state = "ST-" + last,
                 .zip = "Z" + first,
                 .month = month,
                 .day = 2,
                 .year = 1990,
                 .phone = "555-" + first,
                 .status = status};
}

// An entry of placeholder fields ("street", "zip", 1/2/2000, "phone") but
// for the ones a listing, a search or a completion is about.
inline Entry plainPerson(const std::string& first, const std::string& last,
                         const std::string& status = "status", const std::string& city = "city",
                         const std::string& state = "st") {
    Entry e = person(first, last, 1, status);
    e.street = "street";
    e.city = city;
    e.state = state;
    e.zip = "zip";
    e.year = 2000;
    e.phone = "phone";
    return e;
}

// The sample people.
inline const Entry kAnn = person("Ann", "Lee");
inline const Entry kAnnBornInJuly = person("Ann", "Lee", 7, "friend");
inline const Entry kBob = person("Bob", "Moe");
inline const Entry kCarl = person("Carl", "Abe");
// The entry of the README's example session.
inline const Entry kAnnOfTheReadme = [] {
    Entry ann = person("Ann", "Lee", 7, "friend");
    ann.street = "Elm Road";
    ann.city = "Oakdale";
    ann.state = "CA";
    ann.zip = "987";
    ann.day = 4;
    ann.phone = "555-0101";
    return ann;
}();

// `number` in decimal, with leading zeros up to `width` digits.
inline std::string padded(std::uint64_t number, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    std::string text(length < width ? width - length : 0, '0');
    return text.append(digits, end);
}

// Appends the data-file record of `e`, eight lines; in place, for the
// generated books of millions of records.
inline void appendRecord(std::string& out, const Entry& e) {
    const auto number = [&out](int value) {
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    out.append(e.first).append(1, ' ').append(e.last).append(1, '\n');
    number(e.month);
    out.append(1, ' ');
    number(e.day);
    out.append(1, ' ');
    number(e.year);
    out.append(1, '\n');
    out.append(e.street).append(1, '\n');
    out.append(e.city).append(1, '\n');
    out.append(e.state).append(1, '\n');
    out.append(e.zip).append(1, '\n');
    out.append(e.phone).append(1, '\n');
    out.append(e.status).append(1, '\n');
}

// The data-file record: eight lines.
inline std::string record(const Entry& e) {
    std::string text;
    appendRecord(text, e);
    return text;
}

inline std::string records(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries) {
        appendRecord(text, e);
    }
    return text;
}

// A fresh directory under the system's temporary directory, its name
// `prefix` and a random number, removed with everything in it on
// destruction unless kept.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "addressbook-unit-") {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = base / (std::string(prefix) + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("could not create a temporary directory under " +
                                     base.string());
        }
    }
    ~TempDir() {
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // The names of everything in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(path_)) {
            found.push_back(item.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Leaves the directory in place, for a look after a failure.
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// Catches what `stream` prints for as long as it lives.
class CapturedStream {
public:
    explicit CapturedStream(std::ostream& stream)
        : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    ~CapturedStream() { stream_.rdbuf(saved_); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::ostream& stream_;
    std::streambuf* saved_;
};

// Catches standard error for as long as it lives.
class CapturedErrors : public CapturedStream {
public:
    CapturedErrors() : CapturedStream(std::cerr) {}
};

// A stream buffer that throws away what it gets, through a put area as a
// file buffer has one, and counts the bytes.
class NullBuf : public std::streambuf {
public:
    NullBuf() { setp(space_, space_ + sizeof space_); }
    std::uint64_t bytes() const { return drained_ + static_cast<std::uint64_t>(pptr() - pbase()); }

protected:
    int_type overflow(int_type c) override {
        drained_ += static_cast<std::uint64_t>(pptr() - pbase());
        setp(space_, space_ + sizeof space_);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            ++drained_;
        }
        return traits_type::not_eof(c);
    }

private:
    char space_[1 << 16];
    std::uint64_t drained_ = 0;
};

}  // namespace fixtures

#endif  // ADDRESSBOOK_TESTS_FIXTURES_H
