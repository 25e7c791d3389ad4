// The real programs of the Windows build as child processes of a test, with
// the test's environment (LXSUITE_HOME of the current SuiteHome).
#pragma once
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace lxtest {

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not start or end in time
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs bin/<program> with `args` (no shell), its output through files in
// `scratchFolder`; killed when it runs longer than `timeout`.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& scratchFolder, std::chrono::seconds timeout = std::chrono::seconds(60));

// A program of the build running on a console of its own (as lxtray runs in
// a console window), output and errors into `outputFile`.
class ConsoleProcess {
public:
    ConsoleProcess(const std::string& program, const std::vector<std::string>& args, std::string outputFile);
    ~ConsoleProcess();  // ends it if it still runs
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    unsigned long pid() const { return pid_; }
    // The exit code when it has ended within `timeout`, else -1.
    int waitExit(std::chrono::milliseconds timeout);
    // Ctrl-C on its console, then waitExit.
    int stopWithCtrlC(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::string output() const;

private:
    HANDLE process_ = nullptr;
    unsigned long pid_ = 0;
    std::string outputFile_;
    bool ended_ = false;
};

// true once a client can open `pipeName`, false when `host` ended first or
// the time ran out.
bool waitForPipe(const std::string& pipeName, ConsoleProcess& host,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

// One request line straight to the pipe; the reply line, or "<no reply>".
std::string askPipe(const std::string& pipeName, const std::string& line);

}  // namespace lxtest
