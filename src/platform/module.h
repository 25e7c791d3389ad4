// Shared-module lookup. Module names are the suite's Windows names
// ("lxbase.dll", "module.base"); each platform maps them to its files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace lxappaware::platform {

using ModuleHandle = void*;

// File name of a suite module on this platform ("lxbase.dll" -> "liblxbase.so",
// "module.base" -> "libmodule.base.so"); "" when the name is empty or could
// leave the folder ('/', '\\', "..").
std::string moduleFileName(std::string_view suiteName);

// The module if this process has already loaded it, else null. Never loads.
ModuleHandle findLoadedModule(std::string_view suiteName);

// The address of an exported symbol, or null.
void* findExport(ModuleHandle module, const char* symbol);

// A count that changes whenever a module may have been unloaded from this
// process: a module handle or export found earlier is still valid while it
// has not changed. A platform that cannot tell gives a new value each call.
uint64_t moduleUnloadCount();

// Folder of the module file that contains `address` (for "relative to me").
std::string moduleFolderOf(const void* address);

}  // namespace lxappaware::platform
