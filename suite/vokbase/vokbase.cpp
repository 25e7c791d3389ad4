// VOKBase: the module loader and three plain objects.
#include <lxsuite/base.h>

#include "module_file.h"
#include "module_loader_object.h"
#include "vok_object.h"

using namespace lxsuite;

namespace {
constexpr int32_t kUnknownClass = -1;
// Also the answer to a null out pointer.
constexpr int32_t kCreateFailed = -2;

std::string ownFolder() {
    // The function's own address tells moduleFolderOf which module is meant. The static keeps the
    // first result for later calls.
    static const std::string folder = moduleFolderOf(reinterpret_cast<const void*>(&ownFolder));
    return folder;
}
}  // namespace

LXSUITE_EXPORT int32_t CreateVOKObject(const ClassId& classId, void** out) {
    if (!out) {
        return kCreateFailed;
    }
    *out = nullptr;
    try {
        // Each object is cast to its interface before it is stored, because the caller gets a void
        // pointer and can only read it back as that interface.
        if (classId == kModuleLoaderId) {
            *out = static_cast<IModuleLoader*>(new vok::ModuleLoaderObject(ownFolder()));
        } else if (classId == kVOKObject2Id || classId == kVOKObject3Id || classId == kVOKObject4Id) {
            *out = static_cast<IVOKObject*>(new vok::VokObject());
        } else {
            return kUnknownClass;
        }
        return 0;
    } catch (...) {
        return kCreateFailed;
    }
}
