// Entry points of liblxcatalog.so.
#include <lxsuite/catalog.h>
#include "local_app_center.h"

LXSUITE_EXPORT lxsuite::ILocalAppCenter* GetLocalAppCenter() { return &lxsuite::catalog::LocalAppCenter::instance(); }

LXSUITE_EXPORT lxsuite::ILocalAppCenterEx* GetLocalAppCenterEx() {
    return &lxsuite::catalog::LocalAppCenter::instance();
}

LXSUITE_EXPORT void BeginLookupBatch() { lxsuite::catalog::LocalAppCenter::instance().beginBatch(); }

LXSUITE_EXPORT void EndLookupBatch() { lxsuite::catalog::LocalAppCenter::instance().endBatch(); }
