// The lxsuite command line: one CLI11 application that each command group
// fills in (see commands.h). A group declares its commands with their
// operands and options; the command named on the command line runs once
// parsing succeeded. Exit codes: 0 done, 1 failed at run time, 2 a usage
// error.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

namespace lxsuite::tool {

// Runs the chosen command; returns the exit code.
using Action = std::function<int()>;

// Thrown by a command that finds its operands wrong only once it looks at
// them; ends the program with a usage error (exit 2).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App& root() { return *app_; }

    // A command under `parent` that runs `run` when the command line ends
    // at it. It may hold commands of its own.
    CLI::App* command(CLI::App& parent, const std::string& name, const std::string& description, Action run);
    // A group of commands under `parent`: one of them must follow.
    CLI::App* group(CLI::App& parent, const std::string& name, const std::string& description);

    // Parses, then runs the chosen command. Usage errors are one line on
    // standard error; help and version go to standard output.
    int run(int argc, char** argv);

private:
    int usageError(const std::string& text) const;

    std::unique_ptr<CLI::App> app_;
    std::map<const CLI::App*, Action> actions_;
};

}  // namespace lxsuite::tool
