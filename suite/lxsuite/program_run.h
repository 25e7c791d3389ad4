// Running another program (found on PATH) to its end, its output going to
// ours.
#pragma once
#include <string>
#include <vector>

namespace lxsuite::tool {

struct ProgramRun {
    bool started = false;  // false: it could not be run at all (see error)
    int exitCode = -1;     // its exit code; -1 when a signal ended it
    std::string error;     // one line when !started
};

// Runs argv[0] with `argv` and waits for it.
ProgramRun runProgram(const std::vector<std::string>& argv);

}  // namespace lxsuite::tool
