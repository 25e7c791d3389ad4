// The account identifiers given to openQuerySessionEx, through the creation
// of the account's database against a real suite home and the real suite
// modules. An identifier either opens nothing and creates nothing, or gets a
// folder of its own directly under Documents named exactly after it, so two
// identifiers never share a history. The empty one uses Documents itself.
// The history's lock lives in the suite home's Locks folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/module_set.h"
#include "fuzz_home.h"
#include "storage/app_aware_db.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

void setUp() {
    static const bool ready = [] {
        lxfuzz::FuzzHome::get();
        std::string error;
        if (!lxsuite::loadSuiteModules(LXFUZZ_MODULE_DIR, error)) abort();
        return true;
    }();
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    const lxfuzz::FuzzHome& home = lxfuzz::FuzzHome::get();
    const std::string documents = home.file("Documents");
    const std::vector<std::string> topBefore = entriesOf(home.path());

    const std::string accountId(reinterpret_cast<const char*>(data), size);
    const auto db = lxappaware::AppAwareDB::create(accountId);
    if (!db) abort();

    // Nothing made beside Documents and the private lock folder.
    std::vector<std::string> top = entriesOf(home.path());
    std::vector<std::string> expectedTop = topBefore;
    for (auto* names : {&top, &expectedTop}) {
        std::erase(*names, std::string("Documents"));
        std::erase(*names, std::string("Locks"));
    }
    if (top != expectedTop) abort();

    const std::vector<std::string> accounts = entriesOf(documents);
    if (!accountId.empty()) {
        if (accounts.size() > 1) abort();
        if (accounts.size() == 1 &&
            (accounts[0] != accountId || !fs::is_directory(documents + "/" + accountId + "/appaware")))
            abort();
    } else if (!accounts.empty()) {
        abort();  // the empty identifier's file lies in Documents itself
    }
    std::error_code ignored;
    fs::remove_all(documents, ignored);
    return 0;
}
