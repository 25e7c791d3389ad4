// Runs the real lxsuite program of the build tree (or another program) with
// arguments, no shell.
#pragma once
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
// The same for any program, named by its path.
ToolRun runProgram(std::string program, const std::vector<std::string>& args, int timeoutSeconds = 30);

}  // namespace lxtest
