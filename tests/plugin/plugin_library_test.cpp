/*
 * Uses the built plug-in library through dlopen and its factory symbol, so the binary itself is
 * checked. One test follows bind and unbind events from the user centre to the plug-in's log
 * lines, another creates a plug-in without preparing the suite, and the last looks up symbols to
 * see what is exported.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <lxsuite/hub.h>
#include <lxsuite/usercenter.h>
#include "suite_fixture.h"

namespace {

// Gives null if the library or the symbol is missing; callers then print dlerror(). Repeated calls
// yield the same loaded library.
hub::CreatePluginFn loadFactory() {
    const std::string file = lxtest::buildModuleDir() + "/liblxappaware.so";
    void* library = dlopen(file.c_str(), RTLD_NOW);  // kept for the process
    if (!library) return nullptr;
    return reinterpret_cast<hub::CreatePluginFn>(dlsym(library, "CreateAppAwarePlugin"));
}

TEST(PluginLibrary, FactoryRegistersWithTheUserCentre) {
    lxtest::loadSuiteModules();
    lxtest::SuiteHome home("ann");
    auto create = loadFactory();
    ASSERT_NE(create, nullptr) << dlerror();
    home.clearLog();
    hub::IHubPlugin* plugin = create();
    ASSERT_NE(plugin, nullptr);
    // Registered: the user centre's bind event reaches it.
    auto getCentre = reinterpret_cast<uc::GetUserCenterFn>(
        dlsym(dlopen("liblxaccount.so", RTLD_NOW | RTLD_NOLOAD), "GetUserCenter"));
    // RTLD_NOLOAD finds only a module that is already loaded, so this is the centre brought in by
    // loadSuiteModules() and not a second one.
    ASSERT_NE(getCentre, nullptr);
    ASSERT_TRUE(getCentre()->bindDevice("ann"));
    EXPECT_NE(home.logText().find("lxappaware:"), std::string::npos);
    EXPECT_NE(home.logText().find("AppAwarePlugin::onBind onDeviceBind, user[ ann ] \n"), std::string::npos)
        << home.logText();
    ASSERT_TRUE(getCentre()->unbindDevice());
    EXPECT_NE(home.logText().find("AppAwarePlugin::onUnbind onDeviceUnBind \n"), std::string::npos);
}

TEST(PluginLibrary, FactoryWithoutSuiteStillMakesAPlugin) {
    auto create = loadFactory();
    ASSERT_NE(create, nullptr) << dlerror();
    // Kept for the whole process, as the host keeps its plug-in: no user
    // centre holds it here, and the object is never destroyed.
    static hub::IHubPlugin* plugin = nullptr;
    plugin = create();
    ASSERT_NE(plugin, nullptr);
    // Init() must report failure without a suite, and Uninit() must cope with a plug-in that never
    // started.
    EXPECT_FALSE(plugin->Init(nullptr));
    plugin->Uninit();
}

TEST(PluginLibrary, InternalsAreNotExported) {
    const std::string file = lxtest::buildModuleDir() + "/liblxappaware.so";
    void* library = dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "CreateAppAwarePlugin"), nullptr);
    // This is the mangled name of the internal writeLog function; it stays unfindable only while
    // the library hides its internal symbols.
    EXPECT_EQ(
        dlsym(
            library,
            "_ZN10lxappaware4host8writeLogENS0_8LogLevelEPKciS3_RKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
        nullptr);
}

}  // namespace
