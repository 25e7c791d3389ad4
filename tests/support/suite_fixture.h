// Test support: a temporary suite home and the real suite modules of the
// build tree, loaded into the test process.
#pragma once
#include <string>

namespace lxtest {

// Folders of the build tree (set by CMake; on Windows both are the folder
// of the test program, where every module of the build lies).
std::string buildModuleDir();  // <build>/lib/lxsuite (Windows: <build>/bin)
std::string buildBinDir();     // <build>/bin

// Loads the real suite modules (lxbase, VOKBase, lxguard, module.base,
// lxaccount, lxconfig, lxcatalog, lxeventlog) once per process; fails the
// test when one cannot be loaded. The plug-in library is not loaded.
void loadSuiteModules();

// Ends a child process (a death test) with `ok` as its verdict: removes the
// suite homes this process made, then _Exit, so that neither static
// destructors nor detached timer threads race with the ending.
[[noreturn]] void exitChild(bool ok);

// Whether the tests run under Wine, which keeps no access lists on files.
bool underWine();

// A fresh suite home under the temporary folder, set as LXSUITE_HOME for the
// process while the object lives (the modules read it at every call):
// Config/seed (random, 0600), Config/settings.json "{}", Config/account.json
// with the device bound to `user` and device identifier "device-test-1",
// Logs/. Removed with everything below it on destruction.
class SuiteHome {
public:
    explicit SuiteHome(const std::string& user = "tester");
    ~SuiteHome();
    SuiteHome(const SuiteHome&) = delete;
    SuiteHome& operator=(const SuiteHome&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const;  // path() + "/" + relative

    std::string logText() const;  // Logs/lxsuite.log, "" when absent
    void clearLog() const;
    void writeFile(const std::string& relative, const std::string& contents) const;
    std::string readFile(const std::string& relative) const;

    void setSetting(const std::string& key, const std::string& value) const;
    void unbindInFile() const;  // account.json says: not bound
    // Config/appaware.xml, encrypted with this home's seed as the tool does.
    void writeEncryptedConfig(const std::string& xml) const;
    // Config/catalog.json as given.
    void writeCatalog(const std::string& json) const;

private:
    std::string path_;
    std::string previousHome_;
    bool hadPreviousHome_ = false;
};

}  // namespace lxtest
