// The suite owns Windows kernel handles with the plug-in's one owner, as it
// owns descriptors with its one descriptor owner.
#pragma once
#include "platform/windows/unique_handle.h"

namespace lxsuite {

using lxappaware::platform::UniqueHandle;

}  // namespace lxsuite
