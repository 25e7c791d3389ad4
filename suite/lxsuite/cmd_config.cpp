#include <iostream>

#include "common/crypto.h"
#include "common/suite_home.h"
#include "tool_commands.h"

namespace lxsuite::tool {

namespace {

const char* const kConfigHelp =
    "usage: lxsuite config encrypt FILE [-o OUT]\n"
    "       lxsuite config show\n"
    "encrypt: seals the XML file FILE with this suite's seed into Config/appaware.xml\n"
    "         (or OUT). show: prints the decrypted Config/appaware.xml.\n";

std::string defaultConfigPath() { return configDir() + "/appaware.xml"; }

int encrypt(const Args& args) {
    std::string input;
    std::string output = defaultConfigPath();
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (input.empty() && args[i] != "-o")
            input = args[i];
        else
            return fail("config encrypt: unexpected argument " + args[i] + " (see lxsuite config --help)", 2);
    }
    if (input.empty()) return fail("config encrypt: missing FILE (see lxsuite config --help)", 2);
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) return fail("config encrypt: no seed in " + configDir() + " (run: lxsuite init)");
    std::string error;
    if (!encryptFile(input, output, *seed, error)) return fail("config encrypt: " + error);
    std::cout << "written " << output << "\n";
    return 0;
}

int show(const Args& args) {
    if (args.size() != 1) return fail("config show: unexpected argument " + args[1], 2);
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) return fail("config show: no seed in " + configDir() + " (run: lxsuite init)");
    std::string plain;
    std::string error;
    if (!decryptFile(defaultConfigPath(), *seed, plain, error)) return fail("config show: " + error);
    std::cout << plain;
    if (!plain.empty() && plain.back() != '\n') std::cout << "\n";
    return 0;
}

}  // namespace

int runConfigCommand(const Args& args) {
    if (wantsHelp(args)) {
        std::cout << kConfigHelp;
        return 0;
    }
    if (args.empty()) return fail("config: missing subcommand (see lxsuite config --help)", 2);
    if (args[0] == "encrypt") return encrypt(args);
    if (args[0] == "show") return show(args);
    return fail("config: unknown subcommand " + args[0] + " (see lxsuite config --help)", 2);
}

}  // namespace lxsuite::tool
