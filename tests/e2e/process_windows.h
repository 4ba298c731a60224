// Starting the program on Windows: CreateProcessW with standard input,
// output and error redirected to files, in a given working directory, and
// waiting for it to end. Elsewhere this header declares nothing.
#ifndef ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H
#define ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H

#ifdef _WIN32

#include <string>

namespace e2e {

struct ProcessEnd {
    int exitCode = -1;
    long peakRssKiB = 0;  // the peak working set
};

// Runs `program` (relative to the test executable's directory, or
// absolute) in `work`, its standard streams the files `in`, `out` and
// `err`. Throws std::runtime_error when the process cannot be started.
ProcessEnd runWindowsProcess(const std::string& program, const std::string& work,
                             const std::string& in, const std::string& out, const std::string& err);

}  // namespace e2e

#endif  // _WIN32

#endif  // ADDRESSBOOK_TESTS_E2E_PROCESS_WINDOWS_H
