#include "program_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace lxsuite::tool {

ProgramRun runProgram(const std::vector<std::string>& argv) {
    ProgramRun run;
    if (argv.empty()) {
        run.error = "no program to run";
        return run;
    }
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0].c_str(), nullptr, nullptr, pointers.data(), environ);
    if (spawned != 0) {
        run.error = "cannot run " + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    run.started = true;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace lxsuite::tool
