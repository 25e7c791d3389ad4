#include <iostream>
#include <memory>

#include "command_line.h"
#include "commands.h"
#include "common/crypto.h"
#include "common/suite_home.h"

namespace lxsuite::tool {

namespace {

std::string defaultConfigPath() { return configDir() + "/appaware.xml"; }

struct EncryptOptions {
    std::string input;
    std::string output;
};

int encrypt(const EncryptOptions& options) {
    const std::string output = options.output.empty() ? defaultConfigPath() : options.output;
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) return fail("config encrypt: no seed in " + configDir() + " (run: lxsuite init)");
    std::string error;
    if (!encryptFile(options.input, output, *seed, error)) return fail("config encrypt: " + error);
    std::cout << "written " << output << "\n";
    return 0;
}

int show() {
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

void addConfigCommands(CommandLine& cli) {
    CLI::App* config = cli.group(cli.root(), "config", "seal, check or show the threshold configuration");

    auto encryptOptions = std::make_shared<EncryptOptions>();
    CLI::App* sealing = cli.command(*config, "encrypt", "seal the XML file FILE into Config/appaware.xml (or OUT)",
                                    [encryptOptions] { return encrypt(*encryptOptions); });
    sealing->add_option("FILE", encryptOptions->input, "the threshold configuration as XML")->required();
    sealing->add_option("-o,--output", encryptOptions->output, "where to write the sealed file")->option_text("OUT");
    sealing->footer("Seals with this suite home's seed, so that only its host can read the file.");

    cli.command(*config, "show", "print the decrypted Config/appaware.xml", show);
}

}  // namespace lxsuite::tool
