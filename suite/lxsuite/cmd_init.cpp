#include <iostream>

#include <nlohmann/json.hpp>

#include "lxaccount/account_file.h"
#include "common/crypto.h"
#include "common/directories.h"
#include "common/suite_home.h"
#include "default_config.h"
#include "file_output.h"
#include "command_line.h"
#include "commands.h"
#include "tool_system.h"

namespace lxsuite::tool {

namespace {

std::string accountJson(const std::string& user, const std::string& deviceId) {
    const nlohmann::json account = {{"user", user}, {"deviceId", deviceId}, {"bound", true}, {"boundUser", user}};
    return account.dump(2) + "\n";
}

bool createFolders(std::string& error) {
    const std::string home = suiteHome();
    for (const std::string& folder : {home, configDir(), logsDir(), home + "/Documents", eventsDir()}) {
        if (!createDirectories(folder)) {
            error = "cannot create " + folder;
            return false;
        }
    }
    // The home holds the seed and the control socket: ours alone.
    if (!restrictToOwner(home)) {
        error = "cannot restrict " + home;
        return false;
    }
    return true;
}

bool createFile(const std::string& path, const std::string& contents, std::string& error) {
    bool created = false;
    if (contents.empty()) {
        error = "no randomness available for " + path;
        return false;
    }
    return createFileIfMissing(path, contents, 0600, created, error);
}

bool writeDefaultConfig(std::string& error) {
    const std::string path = configDir() + "/appaware.xml";
    if (pathExists(path)) return true;

    std::string scanError;
    std::vector<std::string> appIds = scanCatalog(scanError);
    if (!scanError.empty())
        std::cerr << "lxsuite: init: catalog scan failed (" << scanError << "), no application limits\n";

    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) {
        error = "cannot read the seed";
        return false;
    }
    const std::optional<std::string> sealed = encryptWithSeed(defaultAppAwareXml(appIds), *seed);
    if (!sealed) {
        error = "cannot encrypt the default configuration";
        return false;
    }
    return writeFileAtomically(path, *sealed, 0600, error);
}

int init() {
    std::string error;
    const std::string config = configDir();
    const std::string user = account::osUserName();
    if (!createFolders(error) || !createFile(config + "/seed", randomHex(32), error) ||
        !createFile(config + "/settings.json", "{}", error))
        return fail("init: " + error);
    const std::string deviceId = randomUuid();
    if (user.empty()) return fail("init: cannot tell the current user");
    if (!createFile(config + "/account.json", deviceId.empty() ? "" : accountJson(user, deviceId), error))
        return fail("init: " + error);
    if (!writeDefaultConfig(error)) return fail("init: " + error);
    std::cout << "suite home ready: " << suiteHome() << "\n";
    return 0;
}

}  // namespace

void addInitCommands(CommandLine& cli) {
    cli.command(cli.root(), "init", "set up the suite home", init)
        ->footer(
            "Sets up the suite home ($LXSUITE_HOME, else ~/.local/share/lxsuite): its folders,\n"
            "a random seed, empty settings, the device bound to the current user, the\n"
            "software catalogue and a default threshold configuration. Existing files are kept.");
}

}  // namespace lxsuite::tool
