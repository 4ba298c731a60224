/*
 * Sets up the directory a run works in, gathers what the run left behind and judges it with
 * messages short enough to read. runOnce() builds a fresh Sandbox, writes data.txt if asked and
 * runs the program; collect() turns the caught output, data.txt and the directory listing into a
 * RunResult. It compares marks from markOf() to tell whether data.txt was touched, even when its
 * bytes are equal. cleanRun() and untouchedRun() then make a verdict of the RunResult, both
 * through unexpectedIn(). A failed setup step throws, while a wrong line end adds a test failure
 * and collecting goes on.
 */
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "line_ends.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifndef ADDRESSBOOK_PATH
#error "ADDRESSBOOK_PATH must name the addressbook executable"
#endif

namespace e2e {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

Sandbox::Sandbox() : root_(dir_.path().string()), work_((dir_.path() / "work").string()) {
    std::error_code error;
    // The result is tested rather than `error`, because create_directory also returns false, with
    // no error set, when the directory already exists.
    if (!fs::create_directory(work_, error)) {
        fail("mkdir " + work_);
    }
}

std::string Sandbox::dataPath() const { return (fs::path(work_) / "data.txt").string(); }

void Sandbox::writeData(std::string_view bytes, mode_t mode) {
    writeRawData(platformText(bytes), mode);
}

void Sandbox::writeRawData(std::string_view bytes, mode_t mode) {
    // The bytes go in before the mode is set, so a mode without write permission, such as 0444,
    // cannot stop this write. Setting it explicitly also keeps the test process's umask out of the
    // result.
    writeFile(dataPath(), bytes);
    // On Windows only the owner's write bit counts: without it, read-only.
    std::error_code error;
    fs::permissions(dataPath(), static_cast<fs::perms>(mode), error);
    if (error) {
        fail("chmod data.txt");
    }
}

void Sandbox::makeDataDirectory(std::string_view bytes) {
    std::error_code error;
    if (!fs::create_directory(dataPath(), error)) {
        fail("mkdir data.txt");
    }
    writeFile((fs::path(dataPath()) / "keep").string(), bytes);
}

Running::Running(const Sandbox& sandbox, pid_t pid, int input, std::string out, std::string err)
    : sandbox_(sandbox), pid_(pid), input_(input), out_(std::move(out)), err_(std::move(err)) {}

void Sandbox::collect(const std::string& out, const std::string& err,
                      const std::optional<FileMark>& dataBefore, RunResult& result) const {
    // Two empty marks compare equal, so a data.txt missing both before and after the run counts as
    // left alone.
    result.dataLeftAlone = markOf(dataPath()) == dataBefore;
    result.rawOut = readFile(out).value_or("");
    result.rawErr = readFile(err).value_or("");
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);

    // The status is that of data.txt itself, links not followed: a symbolic link is neither
    // regular nor a directory here, so rawData stays unset. markOf() does follow links.
    const fs::file_status status = fs::symlink_status(dataPath(), ignored);
    if (fs::exists(status)) {
        result.dataMode = static_cast<mode_t>(status.permissions() & fs::perms::mask);
        result.dataIsDirectory = fs::is_directory(status);
        if (fs::is_regular_file(status)) {
            result.rawData = readFile(dataPath());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
        result.files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, and the tests compare this list with a fixed one.
    std::sort(result.files.begin(), result.files.end());

    // Every line end the program wrote must be the platform's; the tests
    // then compare the text with '\n' line ends.
    const auto text = [](const char* what, const std::string& bytes, std::string& into) {
        if (!testing_support::fromPlatformText(bytes, into)) {
            ADD_FAILURE() << what << " has a line end the platform does not write: \""
                          << escaped(bytes.substr(0, 2000)) << "\"";
            // The bytes as written stand in for the text, so later comparisons still have
            // something to show.
            into = bytes;
        }
    };
    text("standard output", result.rawOut, result.out);
    text("standard error", result.rawErr, result.err);
    if (result.rawData) {
        // `data` is set exactly when rawData is, so an empty data.txt stays distinct from one that
        // is not a regular file.
        result.data.emplace();
        text("data.txt", *result.rawData, *result.data);
    }
}

// An empty string in `data` makes an empty data.txt; only nullopt leaves the file out. The sandbox
// is gone on return, so the result holds copies.
RunResult runOnce(const std::optional<std::string>& data, std::string_view input,
                  const RunOptions& options) {
    Sandbox sandbox;
    if (data) {
        sandbox.writeData(*data);
    }
    return sandbox.run(input, options);
}

bool underSanitizer() {
#ifdef ADDRESSBOOK_E2E_SANITIZED
    return true;
#else
    return false;
#endif
}

bool measuresMemory() {
#if defined(ADDRESSBOOK_E2E_SANITIZED) || defined(_WIN32)
    // Sanitizer shadow memory, or wine's working-set figures, would swamp
    // the program's own peak.
    return false;
#else
    return !underLauncher();
#endif
}

std::optional<FileMark> markOf(const std::string& path) {
    FileMark mark;
#ifdef _WIN32
    // The file's ID and its write time to the 100 ns: std::filesystem's
    // time is whole seconds here, too coarse to tell a quick replacement.
    const HANDLE file = ::CreateFileW(fs::path(path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The outcome is kept until the handle is closed, so both paths release it.
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    const auto joined = [](DWORD high, DWORD low) {
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and
        // low 2 give 4294967298.
        return (std::uint64_t{high} << 32U) | std::uint64_t{low};
    };
    mark.device = info.dwVolumeSerialNumber;
    mark.file = joined(info.nFileIndexHigh, info.nFileIndexLow);
    mark.size = joined(info.nFileSizeHigh, info.nFileSizeLow);
    mark.written = static_cast<std::int64_t>(
        joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const auto nanoseconds = [](const timespec& time) {
        // 5 s and 7 ns give 5000000007.
        return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
    };
    mark.device = info.st_dev;
    mark.file = info.st_ino;
    mark.size = static_cast<std::uint64_t>(info.st_size);
    mark.written = nanoseconds(info.st_mtim);
    // This time also moves on a chmod, which leaves the size and the write time as they were.
    mark.changed = nanoseconds(info.st_ctim);
#endif
    return mark;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A failed tellg() gives -1, so the result is then an empty string, not nullopt.
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        file.seekg(0);
        file.read(bytes.data(), size);
        // Trims to what was really read, in case the file shrank after it was measured.
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    }
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors that the destructor would swallow. A failed open or write
    // leaves the stream failed too, so this one check covers all three.
    if (!file.flush()) {
        fail("write " + path);
    }
}

namespace {

// What went wrong of a run that should have exited 0, said nothing on
// standard error and left just `files` in its directory; empty if nothing.
std::string unexpectedIn(const RunResult& result, const std::vector<std::string>& files) {
    std::ostringstream why;
    if (result.exitCode() != 0) {
        why << "ended with " << result.howItEnded() << "; ";
    }
    if (!result.err.empty()) {
        why << "standard error: \"" << escaped(result.err.substr(0, 2000)) << "\"; ";
    }
    if (result.files != files) {
        why << "directory holds:";
        for (const std::string& name : result.files) {
            why << " \"" << escaped(name) << "\"";
        }
        why << "; ";
    }
    return why.str();
}

testing::AssertionResult verdict(const std::string& why) {
    if (why.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << why;
}

}  // namespace

testing::AssertionResult untouchedRun(const RunResult& result) {
    // The listing expected follows from the run itself, so a data.txt the program created passes
    // that check; dataLeftAlone is what catches it.
    const bool hasData = result.dataMode.has_value();
    std::string why = unexpectedIn(
        result, hasData ? std::vector<std::string>{"data.txt"} : std::vector<std::string>{});
    if (!result.dataLeftAlone) {
        why += "data.txt was written, replaced, created or removed; ";
    }
    return verdict(why);
}

std::string escaped(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Plain char may be signed: without this, byte 0xe9 would be negative, count as below 0x20
        // and print as ffffffe9.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '"':
                text += "\\\"";
                break;
            default:
                if (byte < 0x20 || byte >= 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                    text += hex;
                } else {
                    text += c;
                }
        }
    }
    return text;
}

testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    // Stops at the end of the shorter string, so "abc" against "abcd" differs at byte 3.
    const auto [left, right] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(left - actual.begin());
    // Up to 40 bytes of common text lead in: a difference at 100 shows bytes 60 to 179. `from`
    // never exceeds either size, so substr() cannot throw.
    const std::size_t from = at > 40 ? at - 40 : 0;
    return testing::AssertionFailure()
           << "sizes: actual " << actual.size() << ", expected " << expected.size()
           << "; first difference at byte " << at << "\n  actual:   \""
           << escaped(actual.substr(from, 120)) << "\"\n  expected: \""
           << escaped(expected.substr(from, 120)) << "\"\n  (both excerpts start at byte " << from
           << ")";
}

testing::AssertionResult cleanRun(const RunResult& result) {
    std::string why = unexpectedIn(result, {"data.txt"});
    // The listing compares names only, so a directory or link called data.txt would pass it.
    if (!result.data) {
        why += "data.txt is not a regular file; ";
    }
    return verdict(why);
}

}  // namespace e2e
