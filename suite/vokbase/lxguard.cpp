// lxguard: the guard object.
#include <lxsuite/base.h>

#include "vok_object.h"

using namespace lxsuite;

// Makes one class only: -1 answers another identifier, -2 a null out or an exception, and a given
// *out is null after either.
LXSUITE_EXPORT int32_t CreateVOKObject(const ClassId& classId, void** out) {
    if (!out) {
        return -2;
    }
    *out = nullptr;
    if (!(classId == kGuardObjectId)) {
        return -1;
    }
    try {
        *out = static_cast<IVOKObject*>(new vok::VokObject());
        return 0;
    } catch (...) {
        return -2;
    }
}
