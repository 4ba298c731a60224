// Whether a person is at the console: a terminal rather than a pipe or a
// file on either standard stream.
#ifndef ADDRESSBOOK_PLATFORM_TERMINAL_H
#define ADDRESSBOOK_PLATFORM_TERMINAL_H

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

#endif  // ADDRESSBOOK_PLATFORM_TERMINAL_H
