// A module of no use but to be copied around by the loader tests.
#include <lxsuite/refobject.h>

LXSUITE_EXPORT int lxtestProbe() { return 42; }
