/*
 * Accepts every folder name, the empty one included, without looking at it.
 */
#include "platform/folder_name.h"

namespace lxappaware::platform {

bool isUsableFolderName(std::string_view /*name*/) { return true; }

}  // namespace lxappaware::platform
