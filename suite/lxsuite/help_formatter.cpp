#include "help_formatter.h"

#include <sstream>

namespace lxsuite::tool {

HelpFormatter::HelpFormatter() {
    // CLI11's own "Usage:" stays: help2man finds the synopsis by it.
    label("SUBCOMMAND", "COMMAND");
    label("SUBCOMMANDS", "COMMAND");
    label("Positionals", "Operands");
    column_width(26);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::ostringstream out;
    out << make_usage(app, name);
    const std::string description = make_description(app);
    if (!description.empty()) out << description;
    out << make_positionals(app) << make_groups(app, mode) << make_subcommands(app, mode);
    const std::string footer = make_footer(app);
    if (!footer.empty()) out << '\n' << footer;
    // One blank line between the parts, wherever a part left its own.
    std::string text = out.str();
    for (size_t at = text.find("\n\n\n"); at != std::string::npos; at = text.find("\n\n\n", at)) text.erase(at, 1);
    while (text.size() > 1 && text.ends_with("\n\n")) text.pop_back();
    return text;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // An operand's name says it all; an option shows what it takes.
    if (option->get_positional()) return {};
    const std::string taken = option->get_option_text();
    return taken.empty() ? std::string() : " " + taken;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    std::string name = sub->get_name();
    for (const CLI::Option* operand : sub->get_options([](const CLI::Option* o) { return o->get_positional(); }))
        name += " " + make_option_usage(operand);
    std::ostringstream out;
    CLI::detail::format_help(out, name, sub->get_description(), column_width_);
    return out.str();
}

}  // namespace lxsuite::tool
