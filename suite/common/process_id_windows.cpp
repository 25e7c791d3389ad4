#include "process_id.h"

#include <windows.h>

namespace lxsuite {

long currentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

}  // namespace lxsuite
