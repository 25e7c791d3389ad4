#include "command_line.h"

#include <cctype>
#include <iostream>
#include <vector>

#include "common/suite_version.h"
#include "help_formatter.h"

namespace lxsuite::tool {

namespace {

// The commands the command line went into, outermost first.
std::vector<const CLI::App*> chosenPath(const CLI::App& root) {
    std::vector<const CLI::App*> path;
    const CLI::App* at = &root;
    while (!at->get_subcommands().empty()) {
        at = at->get_subcommands().front();
        path.push_back(at);
    }
    return path;
}

// CLI11 words its messages as sentences; ours are clauses after a colon.
std::string clause(std::string text) {
    if (text == "A subcommand is required") return "a command is required";
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Arguments may come from anywhere: keep them from steering the terminal.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

}  // namespace

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>("The lxsuite tool: sets up, runs and reads the suite.", "lxsuite")) {
    app_->formatter(std::make_shared<HelpFormatter>());
    app_->set_version_flag("--version", std::string("lxsuite ") + lxsuite::kSuiteVersion, "print the version and exit");
    app_->set_help_flag("-h,--help", "print this help and exit");
    app_->require_subcommand(1);
    app_->footer("Every command takes --help.");
}

CLI::App* CommandLine::command(CLI::App& parent, const std::string& name, const std::string& description, Action run) {
    CLI::App* sub = parent.add_subcommand(name, description);
    sub->set_help_flag("-h,--help", "print this help and exit");
    sub->footer("");
    sub->group("Commands");
    actions_[sub] = std::move(run);
    return sub;
}

CLI::App* CommandLine::group(CLI::App& parent, const std::string& name, const std::string& description) {
    CLI::App* sub = parent.add_subcommand(name, description);
    sub->set_help_flag("-h,--help", "print this help and exit");
    sub->footer("");
    sub->group("Commands");
    sub->require_subcommand(1);
    return sub;
}

int CommandLine::usageError(const std::string& text) const {
    const std::vector<const CLI::App*> path = chosenPath(*app_);
    std::string where;
    for (const CLI::App* command : path) where += " " + command->get_name();
    std::cerr << "lxsuite: " << (path.empty() ? "" : path.front()->get_name() + ": ") << printable(clause(text))
              << " (see lxsuite" << where << " --help)\n";
    return 2;
}

int CommandLine::run(int argc, char** argv) {
    // "lxsuite help" as well as "lxsuite --help".
    if (argc == 2 && std::string(argv[1]) == "help") {
        std::cout << app_->help();
        return 0;
    }
    try {
        app_->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app_->help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app_->help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return 0;
    } catch (const UsageError& e) {
        return usageError(e.what());
    } catch (const CLI::RequiredError& e) {
        // A word where a command belongs is not a missing command.
        const std::vector<const CLI::App*> path = chosenPath(*app_);
        const std::vector<std::string> left = (path.empty() ? *app_ : *path.back()).remaining();
        if (!left.empty() && !left.front().starts_with("-"))
            return usageError("unknown command '" + left.front() + "'");
        return usageError(e.what());
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    const std::vector<const CLI::App*> path = chosenPath(*app_);
    const auto action = path.empty() ? actions_.end() : actions_.find(path.back());
    if (action == actions_.end()) return usageError("a command is required");
    const std::string name = path.front()->get_name();
    try {
        return action->second();
    } catch (const UsageError& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        std::cerr << "lxsuite: " << name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace lxsuite::tool
