// The help text of every lxsuite command: the usage line first, then what
// the command does, its operands, options and commands; each command listed
// with the operands it takes.
#pragma once
#include <string>

#include <CLI/CLI.hpp>

namespace lxsuite::tool {

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter();
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
};

}  // namespace lxsuite::tool
