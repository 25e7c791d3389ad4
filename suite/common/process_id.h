// The identifier of this process, as the system lists it.
#pragma once

namespace lxsuite {

long currentProcessId();

}  // namespace lxsuite
