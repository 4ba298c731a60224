/*
 * Asks isatty about each descriptor separately, so input and output can differ.
 */
#include <unistd.h>

#include "platform/Terminal.h"

namespace addressbook {
bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
}  // namespace addressbook
