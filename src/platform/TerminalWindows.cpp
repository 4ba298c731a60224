#include <windows.h>

#include "platform/Terminal.h"

namespace addressbook {
namespace {

// A console answers GetConsoleMode; a pipe, a file or NUL does not
// (_isatty would count NUL as a terminal).
bool isConsole(DWORD stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}

}  // namespace

bool standardInputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }

bool standardOutputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }
}  // namespace addressbook
