// The platform's text-file convention for the end of a line. The program
// holds every line end as one newline character; on a platform whose text
// files end lines with a carriage return and a line feed, the data file is
// written with that pair. Reading takes either form on every platform, so
// that a book copied from another system loads as it was. Files are read
// and written as bytes otherwise, so that no other byte (a Ctrl-Z, a lone
// carriage return) means anything special.
#ifndef ADDRESSBOOK_PLATFORM_LINEEND_H
#define ADDRESSBOOK_PLATFORM_LINEEND_H

#include <string_view>

#ifdef _WIN32
inline constexpr bool kLineEndHasCarriageReturn = true;
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr bool kLineEndHasCarriageReturn = false;
inline constexpr std::string_view kLineEnd = "\n";
#endif

#endif  // ADDRESSBOOK_PLATFORM_LINEEND_H
