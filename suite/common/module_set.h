// Loads the suite modules into a program (host, tool, tests) in the order the
// host uses: lxbase, VOKBase, lxguard, module.base, lxaccount, lxconfig,
// lxcatalog, lxeventlog. They stay loaded for the life of the process.
#pragma once
#include <string>

namespace lxsuite {

// Each module is verified first (verifyModuleFile). false with a one-line
// reason naming the module when one cannot be loaded.
bool loadSuiteModules(const std::string& moduleDirectory, std::string& error);

}  // namespace lxsuite
