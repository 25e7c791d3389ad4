/*
 * Gives a test its own temporary home folder and points LXSUITE_HOME at it. The SuiteHome
 * constructor fills Config with a random seed, empty settings and a bound account before it
 * switches the variable; the destructor restores the earlier value and removes the folder. Each
 * home is also entered in a process-wide list, so that an exit handler or exitChild() can remove
 * homes whose destructor did not run. The other methods read and rewrite files below that folder.
 */
#include "suite_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/crypto.h"
#include "common/module_set.h"
#include "suite_fixture_system.h"

namespace fs = std::filesystem;

namespace lxtest {

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as "", the same as an empty one, so logText() works before anything has
    // been logged.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWhole(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // A failed open leaves the stream in its error state, so this one test covers opening, writing
    // and flushing.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string randomSeedHex() {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : sys::randomBytes(32)) {
        // High half first: the byte 0x3a becomes "3a".
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0f]);
    }
    return hex;
}

// An unbound account keeps its user but has an empty boundUser.
std::string accountJson(bool bound, const std::string& user) {
    nlohmann::json account = {
        {"user", user},
        {"deviceId", "device-test-1"},
        {"bound", bound},
        {"boundUser", bound ? user : std::string()},
    };
    return account.dump(2) + "\n";
}

// Homes of this process still alive: a test that ends its process with
// exit() (a death test, a child that reports through its exit code) would
// otherwise leave its home, seed and all, in the temporary folder.
struct LiveHomes {
    std::mutex mutex;
    // Process id of the creator, then the path. The id is needed because a forked child inherits a
    // copy of the list.
    std::vector<std::pair<long, std::string>> homes;
};

LiveHomes& liveHomes() {
    static LiveHomes& live = *new LiveHomes;  // used from atexit: never destroyed
    return live;
}

void removeHomesOfThisProcess() {
    LiveHomes& live = liveHomes();
    std::lock_guard lock(live.mutex);
    for (const auto& [owner, path] : live.homes) {
        std::error_code ignored;
        // Skips homes inherited from a parent process, which is still using them.
        if (owner == sys::currentProcessId()) sys::removeTree(path);
    }
}

void remember(const std::string& path) {
    static std::once_flag once;
    // Registered with the first home, and only once however many follow.
    std::call_once(once, [] { std::atexit(removeHomesOfThisProcess); });
    LiveHomes& live = liveHomes();
    std::lock_guard lock(live.mutex);
    live.homes.emplace_back(sys::currentProcessId(), path);
}

void forget(const std::string& path) {
    LiveHomes& live = liveHomes();
    std::lock_guard lock(live.mutex);
    std::erase_if(live.homes, [&](const auto& home) { return home.second == path && home.first == sys::currentProcessId(); });
}

}  // namespace

std::string buildModuleDir() { return sys::moduleDir(); }
std::string buildBinDir() { return sys::binDir(); }
bool underWine() { return sys::underWine(); }

void exitChild(bool ok) {
    // _Exit runs neither destructors nor atexit handlers, so the homes have to be removed by hand
    // first.
    removeHomesOfThisProcess();
    std::_Exit(ok ? 0 : 1);
}

void loadSuiteModules() {
    static std::once_flag once;
    static std::string error;
    static bool loaded = false;
    // The modules are loaded once per process. Later calls reuse the stored result, so after a
    // failed load every caller fails with the same message.
    std::call_once(once, [] { loaded = lxsuite::loadSuiteModules(buildModuleDir(), error); });
    if (!loaded) FAIL() << "suite modules not loaded: " << error;
}

SuiteHome::SuiteHome(const std::string& user) {
    path_ = sys::makeTemporaryFolder();
    // Entered before anything is written: if a later step throws, the destructor does not run and
    // only the list can still find the folder.
    remember(path_);

    fs::create_directories(file("Config"));
    fs::create_directories(file("Logs"));
    writeFile("Config/seed", randomSeedHex());
    sys::restrictToOwner(file("Config/seed"));
    writeFile("Config/settings.json", "{}");
    writeFile("Config/account.json", accountJson(true, user));

    // The flag tells an unset variable from one set to "". The value is copied because changing
    // the environment may invalidate getenv's pointer.
    if (const char* previous = getenv("LXSUITE_HOME")) {
        hadPreviousHome_ = true;
        previousHome_ = previous;
    }
    sys::setEnvironment("LXSUITE_HOME", path_.c_str());
}

// Each home restores the value it found, so nested homes must go in the reverse order of their
// creation.
SuiteHome::~SuiteHome() {
    sys::setEnvironment("LXSUITE_HOME", hadPreviousHome_ ? previousHome_.c_str() : nullptr);
    sys::removeTree(path_);
    forget(path_);
}

std::string SuiteHome::file(const std::string& relative) const { return path_ + "/" + relative; }

std::string SuiteHome::logText() const { return readWhole(file("Logs/lxsuite.log")); }

void SuiteHome::clearLog() const {
    std::error_code ignored;
    // The error is dropped because the log may not exist yet.
    fs::resize_file(file("Logs/lxsuite.log"), 0, ignored);
}

void SuiteHome::writeFile(const std::string& relative, const std::string& contents) const {
    writeWhole(file(relative), contents);
}

std::string SuiteHome::readFile(const std::string& relative) const { return readWhole(file(relative)); }

void SuiteHome::setSetting(const std::string& key, const std::string& value) const {
    // With exceptions off, unreadable JSON gives a value that is not an object, and the settings
    // start afresh. Otherwise the other keys are kept.
    nlohmann::json settings = nlohmann::json::parse(readFile("Config/settings.json"), nullptr, false);
    if (!settings.is_object()) settings = nlohmann::json::object();
    settings[key] = value;
    writeFile("Config/settings.json", settings.dump(2) + "\n");
}

void SuiteHome::unbindInFile() const {
    nlohmann::json account = nlohmann::json::parse(readFile("Config/account.json"), nullptr, false);
    // The user is taken from the old file before it is overwritten, so only the binding changes.
    std::string user = account.is_object() ? account.value("user", std::string()) : std::string();
    writeFile("Config/account.json", accountJson(false, user));
}

void SuiteHome::writeEncryptedConfig(const std::string& xml) const {
    // Uses the home's own seed file as it stands, so a test that replaces the seed must do so
    // before this call.
    const std::optional<std::string> sealed = lxsuite::encryptWithSeed(xml, readFile("Config/seed"));
    if (!sealed) throw std::runtime_error("cannot encrypt the configuration");
    writeFile("Config/appaware.xml", *sealed);
}

void SuiteHome::writeCatalog(const std::string& json) const { writeFile("Config/catalog.json", json); }

}  // namespace lxtest
