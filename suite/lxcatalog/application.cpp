#include "application.h"

#include "common/wide_text.h"

namespace lxsuite::catalog {

Application::Application(CatalogEntry entry)
    : RefCounted(1), entry_(std::move(entry)), displayIcon_(utf8ToUtf16(entry_.displayIcon)) {}

const char* Application::appId() { return entry_.id.c_str(); }
const char* Application::version() { return entry_.version.c_str(); }
const char16_t* Application::displayIcon() { return displayIcon_.c_str(); }
const char* Application::displayName() { return entry_.displayName.c_str(); }
const char* Application::publisher() { return entry_.publisher.c_str(); }
const char* Application::installLocation() { return entry_.installLocation.c_str(); }

int32_t Application::executableCount() { return static_cast<int32_t>(entry_.executables.size()); }

const char* Application::executable(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entry_.executables.size()) return nullptr;
    return entry_.executables[static_cast<size_t>(index)].c_str();
}

const char* Application::uninstallString() { return ""; }
int64_t Application::installTime() { return 0; }

int32_t Application::dataFolderCount() { return static_cast<int32_t>(entry_.dataFolders.size()); }

const char* Application::dataFolder(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entry_.dataFolders.size()) return nullptr;
    return entry_.dataFolders[static_cast<size_t>(index)].c_str();
}

}  // namespace lxsuite::catalog
