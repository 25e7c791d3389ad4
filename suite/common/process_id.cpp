#include "process_id.h"

#include <unistd.h>

namespace lxsuite {

long currentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace lxsuite
