// Shared-module lookup. Module names are the suite's Windows names
// ("lxbase.dll", "module.base"); each platform maps them to its files.
#pragma once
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

// Folder of the module file that contains `address` (for "relative to me").
std::string moduleFolderOf(const void* address);

}  // namespace lxappaware::platform
