// The platform's text-file bytes for text written with '\n' line ends: on
// Windows every line end of the program's output and of its data file is
// CR LF. Tests write their expectations once, with '\n', and compare with
// the bytes this gives.
#ifndef ADDRESSBOOK_TESTS_LINE_ENDS_H
#define ADDRESSBOOK_TESTS_LINE_ENDS_H

#include <string>
#include <string_view>

namespace testing_support {

#ifdef _WIN32
inline constexpr bool kCrLfLineEnds = true;
#else
inline constexpr bool kCrLfLineEnds = false;
#endif

// `text` with each '\n' as the platform writes it.
inline std::string platformText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + (kCrLfLineEnds ? text.size() / 8 : 0));
    for (const char c : text) {
        if (kCrLfLineEnds && c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

// `text` with every line feed as CR LF, as Notepad writes it.
inline std::string withCrLf(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

// The inverse of platformText(): the text with '\n' line ends, or nothing
// when `bytes` holds a line feed that the platform would not have written
// (one without its carriage return, on Windows).
inline bool fromPlatformText(std::string_view bytes, std::string& text) {
    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (kCrLfLineEnds && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        if (kCrLfLineEnds && bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            return false;
        }
        text += bytes[i];
    }
    return true;
}

}  // namespace testing_support

#endif  // ADDRESSBOOK_TESTS_LINE_ENDS_H
