// Handle-level helpers of the suite's Windows file code.
#pragma once
#include <windows.h>

#include <string_view>

namespace lxsuite {

// Writes all of `data` to `file`; false on the first failed write.
bool writeAllToHandle(HANDLE file, std::string_view data);

}  // namespace lxsuite
