// "module.base": the fingerprint object.
#include <lxsuite/base.h>

#include "fingerprint_object.h"

using namespace lxsuite;

LXSUITE_EXPORT int32_t CreateVOKObject(const ClassId& classId, void** out) {
    if (!out) {
        return -2;
    }
    *out = nullptr;
    if (!(classId == kFingerprintId)) {
        return -1;
    }
    // Exceptions end here as -2, so none crosses the exported function; *out keeps the null set
    // above when construction throws.
    try {
        *out = static_cast<IFingerprint*>(new vok::FingerprintObject());
        return 0;
    } catch (...) {
        return -2;
    }
}
