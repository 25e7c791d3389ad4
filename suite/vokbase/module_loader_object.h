// IModuleLoader of VOKBase: loads suite modules from VOKBase's own folder,
// after the same ownership and permission check as the base library's
// loadLXLibrary. Created with count 1, owned by the caller.
#pragma once
#include <string>

#include <lxsuite/base.h>

#include "ref_counted.h"

namespace lxsuite::vok {

class ModuleLoaderObject final : public RefCounted<ModuleLoaderObject, IModuleLoader> {
public:
    explicit ModuleLoaderObject(std::string folder) : RefCounted(1), folder_(std::move(folder)) {}
    const char* moduleDirectory() override { return folder_.c_str(); }
    // null when the module is missing, fails the check or cannot be loaded.
    void* loadModule(const char16_t* name) override;

private:
    friend class RefCounted<ModuleLoaderObject, IModuleLoader>;
    ~ModuleLoaderObject() = default;
    std::string folder_;
};

}  // namespace lxsuite::vok
