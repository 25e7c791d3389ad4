/*
 * Converts the UTF-16 name to UTF-8 and passes it with the stored folder to loadVerifiedModule,
 * turning exceptions into null.
 */
#include "module_loader_object.h"

#include "module_file.h"
#include "wide_text.h"

namespace lxsuite::vok {

void* ModuleLoaderObject::loadModule(const char16_t* name) {
    try {
        return loadVerifiedModule(folder_, utf16ToUtf8(wideView(name))).handle;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace lxsuite::vok
