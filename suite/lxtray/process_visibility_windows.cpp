#include "process_visibility.h"

#include <windows.h>

#include "common/windows_text.h"

namespace lxsuite::tray {

// The plug-in asks each process for limited query rights only, which
// Windows grants across users for all but protected processes; those are
// left out one by one as the plug-in already does, so there is nothing to
// say once at start.
ProcessVisibility probeProcessVisibility() { return ProcessVisibility::All; }

std::string effectiveUserName() {
    wchar_t name[257];
    DWORD size = sizeof name / sizeof name[0];
    if (!::GetUserNameW(name, &size) || size == 0) return "?";
    return lxsuite::fromWide(std::wstring_view(name, size - 1));
}

}  // namespace lxsuite::tray
