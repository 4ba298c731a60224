// Starting the program on Windows: CreateProcessW with standard output and
// error redirected to files and standard input from a file or a pipe, in a
// given working directory. Elsewhere this header declares nothing.
#ifndef ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H
#define ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H

#ifdef _WIN32

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A started program: its process and, when its standard input is a pipe,
// the pipe's writing end (both Windows handles, or null).
struct WindowsProcess {
    void* process = nullptr;
    void* input = nullptr;
    unsigned long id = 0;
};

struct ProcessEnd {
    int exitCode = -1;
    long peakRssKiB = 0;  // the peak working set
};

// Starts `program` (relative to the test executable's directory, or
// absolute) in `work` with the words `arguments` (ASCII, without quotes)
// after its name, its standard output and error the files `out` and
// `err`, its standard input the file `*in`, or a pipe when `in` is null.
// Throws std::runtime_error when the process cannot be started.
WindowsProcess startWindowsProcess(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& work, const std::string* in,
                                   const std::string& out, const std::string& err);

// Waits for the process to end and closes its handles.
ProcessEnd waitForWindowsProcess(WindowsProcess& process);

// True once the process has ended.
bool windowsProcessEnded(const WindowsProcess& process);

// Ends the process at once (TerminateProcess).
void killWindowsProcess(WindowsProcess& process);

// Writes to the process's standard input pipe; false once it is closed
// or the process has stopped reading.
bool writeWindowsPipe(WindowsProcess& process, std::string_view bytes);

// Closes the process's standard input pipe, if it has one.
void closeWindowsPipe(WindowsProcess& process);

}  // namespace e2e

#endif  // _WIN32

#endif  // ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H
