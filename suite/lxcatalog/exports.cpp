// Entry points of liblxcatalog.so.
#include <lxsuite/catalog.h>
#include "local_app_center.h"

LXSUITE_EXPORT lxsuite::ILocalAppCenter* GetLocalAppCenter() { return &lxsuite::catalog::LocalAppCenter::instance(); }

LXSUITE_EXPORT lxsuite::ILocalAppCenterEx* GetLocalAppCenterEx() {
    return &lxsuite::catalog::LocalAppCenter::instance();
}
