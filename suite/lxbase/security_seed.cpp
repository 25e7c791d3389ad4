#include "security_seed.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "crypto.h"
#include "suite_home.h"

namespace lxsuite::base {

namespace {
// Per home, every seed it has shown; set nodes never move, so a pointer
// handed out once stays valid even after the file changes.
struct SeedStore {
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> seedsByHome;
};

SeedStore& store() {
    static SeedStore* seeds = new SeedStore();  // handed-out pointers outlive exit handlers
    return *seeds;
}
}  // namespace

const char* currentSecuritySeed() {
    std::optional<std::string> seed = readSuiteSeed();
    if (!seed) {
        return nullptr;
    }
    SeedStore& seeds = store();
    std::lock_guard<std::mutex> guard(seeds.mutex);
    return seeds.seedsByHome[suiteHome()].insert(std::move(*seed)).first->c_str();
}

}  // namespace lxsuite::base
