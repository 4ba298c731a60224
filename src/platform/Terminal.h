// Whether a person is at the console: a terminal rather than a pipe or a
// file on either standard stream.
#ifndef ADDRESSBOOK_PLATFORM_TERMINAL_H
#define ADDRESSBOOK_PLATFORM_TERMINAL_H

namespace addressbook {
bool standardInputIsTerminal();
bool standardOutputIsTerminal();
}  // namespace addressbook

#endif  // ADDRESSBOOK_PLATFORM_TERMINAL_H
