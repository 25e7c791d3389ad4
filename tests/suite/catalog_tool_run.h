// Runs the real lxsuite program of the build tree (or another program) with
// arguments, no shell.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace lxtest {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not start or end normally
    std::string out;    // standard output
    std::string err;    // standard error
};

// Kills the program when it runs longer than `timeoutSeconds`.
ToolRun runLxsuite(const std::vector<std::string>& args, int timeoutSeconds = 30);
// The same as user `uid` (group `gid`); needs root.
ToolRun runLxsuiteAs(uid_t uid, gid_t gid, const std::vector<std::string>& args);
// Any program, by its path.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds = 30);

}  // namespace lxtest
