#include <iostream>
#include <memory>

#include "catalog_file.h"
#include "command_line.h"
#include "commands.h"
#include "common/crypto.h"
#include "common/suite_home.h"
#include "common/threshold_document.h"

namespace lxsuite::tool {

namespace {

std::string defaultConfigPath() { return configDir() + "/appaware.xml"; }

std::string applications(size_t count) {
    return std::to_string(count) + (count == 1 ? " application" : " applications");
}

struct EncryptOptions {
    std::string input;
    std::string output;
};

// The file FILE when it loads as a threshold configuration; else nullopt
// after the one error line of `command`.
std::optional<std::string> readLoadable(const std::string& command, const std::string& path) {
    std::string error;
    std::optional<std::string> plain = readPlainFile(path, error);
    if (!plain) {
        fail(command + ": " + error);
        return std::nullopt;
    }
    const ThresholdDocumentCheck check = checkThresholdDocument(*plain);
    if (!check.loads) {
        fail(command + ": " + path + " would not load: " + check.problem);
        return std::nullopt;
    }
    return plain;
}

int encrypt(const EncryptOptions& options) {
    const std::string output = options.output.empty() ? defaultConfigPath() : options.output;
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) return fail("config encrypt: no seed in " + configDir() + " (run: lxsuite init)");
    const std::optional<std::string> plain = readLoadable("config encrypt", options.input);
    if (!plain) return 1;
    std::string error;
    if (!encryptToFile(*plain, output, *seed, error)) return fail("config encrypt: " + error);
    std::cout << "written " << output << "\n";
    return 0;
}

int check(const std::string& path) {
    const std::optional<std::string> plain = readLoadable("config check", path);
    if (!plain) return 1;
    const ThresholdDocumentCheck result = checkThresholdDocument(*plain);
    std::cout << path << ": loads; watches " << applications(result.watchedIds.size()) << "\n";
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

int watchCatalog() {
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) return fail("config watch-catalog: no seed in " + configDir() + " (run: lxsuite init)");
    const std::string path = defaultConfigPath();
    std::string plain;
    std::string error;
    if (!decryptFile(path, *seed, plain, error)) return fail("config watch-catalog: " + error);
    const std::vector<catalog::CatalogEntry> entries = catalog::readCatalogFile(catalog::catalogPath());
    if (entries.empty())
        return fail("config watch-catalog: no applications in " + catalog::catalogPath() +
                    " (run: lxsuite catalog scan)");
    std::vector<std::string> ids;
    for (const catalog::CatalogEntry& entry : entries) ids.push_back(entry.id);
    std::string updated;
    WatchChange change;
    if (!watchCatalogApplications(plain, ids, updated, change, error))
        return fail("config watch-catalog: " + path + " does not load: " + error);
    if (!encryptToFile(updated, path, *seed, error)) return fail("config watch-catalog: " + error);
    std::cout << "watching " << applications(change.watched) << " (" << change.added << " added, " << change.removed
              << " removed); written " << path << "\n"
              << "the host reads it when it starts\n";
    return 0;
}

}  // namespace

void addConfigCommands(CommandLine& cli) {
    CLI::App* config = cli.group(cli.root(), "config", "seal, check or show the threshold configuration");

    auto encryptOptions = std::make_shared<EncryptOptions>();
    CLI::App* sealing = cli.command(*config, "encrypt", "check the XML file FILE and seal it into Config/appaware.xml",
                                    [encryptOptions] { return encrypt(*encryptOptions); });
    sealing->add_option("FILE", encryptOptions->input, "the threshold configuration as XML")->required();
    sealing->add_option("-o,--output", encryptOptions->output, "write the sealed file here instead")
        ->option_text("OUT");
    sealing->footer(
        "Seals with this suite home's seed, so that only its host can read the file.\n"
        "A file the plug-in would not load is refused, as by: lxsuite config check FILE");

    auto checked = std::make_shared<std::string>();
    CLI::App* checking = cli.command(*config, "check", "check that the XML file FILE loads as a configuration",
                                     [checked] { return check(*checked); });
    checking->add_option("FILE", *checked, "the threshold configuration as XML")->required();
    checking->footer(
        "The plug-in loads a well-formed UTF-8 document whose root is <ApplicationAware>\n"
        "and which has <SystemPerf>; exit 1 with the reason otherwise.");

    cli.command(*config, "show", "print the decrypted Config/appaware.xml", show);

    cli.command(*config, "watch-catalog", "watch every catalogued application, keeping the limits", watchCatalog)
        ->footer(
            "Rewrites the applications of the first <Threshold> of Config/appaware.xml from\n"
            "Config/catalog.json: every catalogued application that no other <Threshold> names,\n"
            "under the same limits. Run after: lxsuite catalog scan");
}

}  // namespace lxsuite::tool
