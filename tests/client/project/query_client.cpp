// A module of the suite built elsewhere: it loads the suite modules and the
// plug-in from the installed module folder and queries through the exports.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <lxappaware/query.h>

namespace {

// Returns the exit code, so main can report and leave in one statement.
int failed(const std::string& what) {
    std::printf("query client failed: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main() {
    const std::string folder = LXAPPAWARE_MODULE_DIR;
    for (const char* module : {"liblxbase.so", "libVOKBase.so", "liblxguard.so", "libmodule.base.so", "liblxaccount.so",
                               "liblxconfig.so", "liblxcatalog.so", "liblxeventlog.so"}) {
        // RTLD_NOW resolves undefined functions at load time, so a missing one fails here with a
        // dlerror text and not at some later call.
        if (!dlopen((folder + "/" + module).c_str(), RTLD_NOW)) return failed(dlerror());
    }
    // RTLD_LOCAL keeps the plug-in's symbols out of the lookup for modules loaded later; its
    // functions are reached through dlsym.
    void* plugin = dlopen((folder + "/liblxappaware.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin) return failed(dlerror());
    auto open = reinterpret_cast<lxappaware::OpenQuerySessionExFn>(dlsym(plugin, "openQuerySessionEx"));
    auto openPlain = reinterpret_cast<lxappaware::OpenQuerySessionFn>(dlsym(plugin, "openQuerySession"));
    if (!open || !openPlain) return failed("exports missing");

    // No account: a session that has nothing to show.
    auto none = LX::RefPtr<lxappaware::PerformanceEx>::adopt(open(nullptr));
    auto counts = LX::RefPtr<lxappaware::SystemExceptionArray>::adopt(none->getSystemExceptions(30));
    // An empty array has to answer index 0 with null, as well as report a count of 0.
    if (counts->getCount() != 0 || counts->getItem(0) != nullptr) return failed("null session");

    auto session = LX::RefPtr<lxappaware::PerformanceEx>::adopt(open("client"));
    auto scores = LX::RefPtr<lxappaware::SystemScoreArray>::adopt(session->getSystemScores(0));
    if (scores->getCount() != 0) return failed("scores in a fresh home");
    // Kept as a raw pointer, unlike the arrays above, so that release can be called by hand and
    // its return value checked.
    lxappaware::AppUsageTime* usage = session->getAppUsageTime("nothing");
    if (usage->getDuration() != 0 || usage->getApp()) return failed("usage");
    // The expected return is 1, not 0, for a record on which this client has taken no reference of
    // its own.
    if (usage->release() != 1) return failed("release of a floating record");
    // The session from the plain export is held to the same rule, again without a RefPtr around
    // it.
    if (openPlain("client")->release() != 1) return failed("plain session");

    std::printf("query client ok\n");
    return 0;
}
