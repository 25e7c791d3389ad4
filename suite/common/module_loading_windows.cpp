#include "module_loading.h"

#include <windows.h>

#include "windows_text.h"

namespace lxsuite {

bool loadModuleFile(const std::string& folder, const std::string& file, std::string& error) {
    const std::string path = folder + "\\" + file;
    if (::LoadLibraryExW(toWide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return true;
    error = "cannot load " + path + ": " + systemMessage(::GetLastError());
    return false;
}

}  // namespace lxsuite
