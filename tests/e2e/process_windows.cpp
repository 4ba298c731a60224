/*
 * Launches a child process with its standard streams redirected, optionally feeds its input
 * through a pipe, and collects its exit code and peak memory. A WindowsProcess carries the raw
 * process and pipe handles between the calls; whoever holds it must finish with
 * waitForWindowsProcess, which releases both. Setup failures and failed waits throw through fail,
 * while a broken pipe is only reported as false.
 */
#include "process_windows.h"

#ifdef _WIN32

#include <windows.h>
// After windows.h.
#include <psapi.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": Windows error " + std::to_string(::GetLastError()));
}

// Closes a handle when it goes out of scope.
class Handle {
public:
    // Takes ownership. Both null and INVALID_HANDLE_VALUE count as no handle, since CreateFileW
    // signals failure with the latter while unset handles here are null.
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// An inheritable handle on `path`, for one of the child's standard streams.
HANDLE openStream(const std::filesystem::path& path, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // A missing input file fails the open, whereas an output file is created or emptied.
    return ::CreateFileW(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

std::filesystem::path testProgramDirectory() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            fail("GetModuleFileNameW");
        }
        // A truncated name returns the full buffer size, so only a smaller length proves the path
        // fits; otherwise the buffer doubles, 260 to 520 characters, and the call is repeated.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace

WindowsProcess startWindowsProcess(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& work, const std::string* in,
                                   const std::string& out, const std::string& err) {
    // An absolute program replaces the directory in this join. Normalizing is purely textual:
    // C:\b\tests joined with ../app.exe gives C:\b\app.exe.
    const std::filesystem::path executable =
        (testProgramDirectory() / std::filesystem::path(program)).lexically_normal();
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (in == nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (::CreatePipe(&pipeRead, &pipeWrite, &inherit, 0) == 0) {
            fail("CreatePipe");
        }
        // Only the child's end is inherited.
        ::SetHandleInformation(pipeWrite, HANDLE_FLAG_INHERIT, 0);
    }
    // The parent's copies of the child's ends close on every exit from this function. If the
    // parent kept the pipe's reading end, writes would not fail once the child had gone.
    const Handle input(in != nullptr ? openStream(*in, false) : pipeRead);
    const Handle output(openStream(out, true));
    const Handle error(openStream(err, true));
    if (!input.valid() || !output.valid() || !error.valid()) {
        // The writing end has no Handle around it because success passes it to the caller, so each
        // failure path from here closes it by hand.
        if (pipeWrite != nullptr) {
            ::CloseHandle(pipeWrite);
        }
        fail("open the standard streams of the program");
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    // Quotes keep words with spaces whole: the arguments "a b" and "c" follow the program name as
    // two words.
    std::wstring commandLine = L"\"" + executable.wstring() + L"\"";
    for (const std::string& word : arguments) {
        commandLine += L" \"" + std::wstring(word.begin(), word.end()) + L"\"";
    }
    const std::wstring directory = std::filesystem::path(work).wstring();
    PROCESS_INFORMATION started{};
    // CreateProcessW may modify the command line, hence the writable buffer. Inheritance must be
    // TRUE for the child to receive the three stream handles.
    if (::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         directory.c_str(), &startup, &started) == 0) {
        if (pipeWrite != nullptr) {
            ::CloseHandle(pipeWrite);
        }
        fail("start " + executable.string());
    }
    ::CloseHandle(started.hThread);
    return WindowsProcess{started.hProcess, pipeWrite, started.dwProcessId};
}

// The pipe is closed first, because a child reading to the end of its input would otherwise never
// finish and the wait has no time limit. With no process, as on a second call, the result keeps
// its defaults, exit code -1 and peak 0.
ProcessEnd waitForWindowsProcess(WindowsProcess& process) {
    closeWindowsPipe(process);
    ProcessEnd end;
    if (process.process == nullptr) {
        return end;
    }
    // Clearing the field before waiting means the handle is closed exactly once, even if a later
    // step throws.
    const Handle handle(std::exchange(process.process, nullptr));
    if (::WaitForSingleObject(handle.get(), INFINITE) != WAIT_OBJECT_0) {
        fail("wait for the program");
    }
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(handle.get(), &exitCode) == 0) {
        fail("GetExitCodeProcess");
    }
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    end.exitCode = static_cast<int>(exitCode);
    PROCESS_MEMORY_COUNTERS memory{};
    // The counters remain readable after the process ends while its handle is open. A failed query
    // leaves the peak at 0.
    if (::GetProcessMemoryInfo(handle.get(), &memory, sizeof memory) != 0) {
        end.peakRssKiB = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    return end;
}

bool windowsProcessEnded(const WindowsProcess& process) {
    // A zero timeout makes this a poll that returns immediately.
    return process.process == nullptr || ::WaitForSingleObject(process.process, 0) == WAIT_OBJECT_0;
}

void killWindowsProcess(WindowsProcess& process) {
    // The handle stays open, so waitForWindowsProcess is still needed.
    if (process.process != nullptr) {
        ::TerminateProcess(process.process, 137);
    }
}

bool writeWindowsPipe(WindowsProcess& process, std::string_view bytes) {
    // WriteFile may accept only part of the bytes, so the rest is sent again from where it
    // stopped. Empty input writes nothing and just tells whether the pipe is open.
    while (!bytes.empty() && process.input != nullptr) {
        DWORD written = 0;
        if (::WriteFile(process.input, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                        nullptr) == 0) {
            return false;  // the program has stopped reading: it has ended
        }
        bytes.remove_prefix(written);
    }
    return process.input != nullptr;
}

void closeWindowsPipe(WindowsProcess& process) {
    // Nulling the field makes repeated calls harmless and later writes return false.
    if (process.input != nullptr) {
        ::CloseHandle(std::exchange(process.input, nullptr));
    }
}

}  // namespace e2e

#endif  // _WIN32
