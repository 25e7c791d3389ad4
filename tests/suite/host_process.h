// The real lxtray of the build tree as a child process of the test, with the
// environment of the test (LXSUITE_HOME of the current SuiteHome).
#pragma once
#include <sys/types.h>

#include <string>

namespace lxtest {

class HostProcess {
public:
    // Starts bin/lxtray; its standard output and error go to `outputFile`.
    explicit HostProcess(std::string outputFile);
    // The same, running as user `uid` (group `gid`); needs root.
    HostProcess(std::string outputFile, uid_t uid, gid_t gid);
    // Another lxtray than the build tree's (an installed one).
    HostProcess(const std::string& program, std::string outputFile, uid_t uid, gid_t gid);
    ~HostProcess();  // kills the host if it still runs
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    pid_t pid() const { return pid_; }
    // true once something accepts connections on `socketPath`.
    bool waitForSocket(const std::string& socketPath, int timeoutMs = 10000) const;
    // The exit code after `signal`, -1 when it did not exit normally in time.
    int stop(int signal, int timeoutMs = 10000);
    // The exit code when it ends by itself in time, else -1.
    int waitExit(int timeoutMs);
    std::string output() const;

private:
    std::string outputFile_;
    pid_t pid_ = -1;
};

// A descriptor connected to `socketPath` (the caller closes it), or -1.
int connectSocket(const std::string& socketPath);

// One request line to a control socket; the reply line, or "<no reply>".
std::string askSocket(const std::string& socketPath, const std::string& line);

}  // namespace lxtest
