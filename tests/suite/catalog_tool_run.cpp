/*
 * Starts a program without a shell and collects its output and exit code. The public functions
 * differ in the program path, the time limit and the user, and pass these to one function that
 * forks, reads both pipes until they close or the time is up, and then reaps the child. The result
 * starts with exit code -1, which stays unless the child ends normally.
 */
#include "catalog_tool_run.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "suite_fixture.h"

namespace lxtest {

namespace {

struct RunAs {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

ToolRun runChild(std::string program, const std::vector<std::string>& args, int timeoutSeconds, RunAs as) {
    ToolRun run;
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    std::vector<char*> argv;
    argv.push_back(program.data());
    // execv wants writable strings, so the arguments are copied. The copies must not grow once
    // pointers to them are in argv.
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // The groups must change before the user, because after setuid the process has lost the
        // right to change them.
        if (as.switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0))
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        int rc = ::poll(fds, 2, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) break;
        // Both pipes are read in turn, so a child that fills one can't block while the other is
        // awaited.
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[8192];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll ignores negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!killed && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace

ToolRun runLxsuite(const std::vector<std::string>& args, int timeoutSeconds) {
    return runChild(buildBinDir() + "/lxsuite", args, timeoutSeconds, {});
}

ToolRun runLxsuiteAs(uid_t uid, gid_t gid, const std::vector<std::string>& args) {
    return runChild(buildBinDir() + "/lxsuite", args, 30, {true, uid, gid});
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
    return runChild(program, args, timeoutSeconds, {});
}

}  // namespace lxtest
