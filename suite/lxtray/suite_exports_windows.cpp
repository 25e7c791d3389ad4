#include "suite_exports.h"

#include <windows.h>

#include "common/windows_text.h"
#include "platform/module.h"

namespace lxsuite::tray {

void* loadedModuleExport(const std::string& moduleDir, const char* suiteName, const char* symbol) {
    const std::string file = lxappaware::platform::moduleFileName(suiteName);
    if (file.empty()) return nullptr;
    // By its full path: only the module of that folder, and never a load.
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, toWide(moduleDir + "\\" + file).c_str(),
                              &module))
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module, symbol));
}

}  // namespace lxsuite::tray
