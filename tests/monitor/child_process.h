// A child process for sampler tests, killed and reaped on destruction.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

extern char** environ;

namespace lxtest {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        // The pointers borrow the strings of argv, which outlives the spawn call.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // posix_spawn does not search PATH, so the first argument must be a path to the program.
        // On failure the pid of -1 turns stop into a no-op.
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void stop() {
        // Also makes a second call harmless; kill with 0 or -1 would signal a whole group or every
        // permitted process.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        // Reaping leaves no zombie for a later sample to find.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace lxtest
