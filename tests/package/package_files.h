// The package the deb_package_build step made, and what its tests share.
#pragma once
#include <string>

namespace lxtest {

std::string packageFile();   // <work>/lxappaware.deb
std::string unpackedRoot();  // <work>/root, where dpkg-deb -x put it

std::string readText(const std::string& path);  // "" when absent

// Runs the host `prefix`/bin/lxtray over a fresh suite home, asks it through
// `prefix`/bin/lxsuite, and checks that it loaded the modules and the
// plug-in from `prefix`/lib/lxsuite.
void expectHostRunsFrom(const std::string& prefix);

}  // namespace lxtest
