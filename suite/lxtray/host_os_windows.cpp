#include "host_os.h"

#include <windows.h>

#include "common/windows_text.h"

namespace lxsuite::tray {

const char* hostUsage() {
    return "Usage: lxtray [--help | --version]\n\n"
           "Runs the suite host in the foreground: loads the suite modules and the\n"
           "application-awareness plug-in and serves the named pipe of the suite home\n"
           "(\\\\.\\pipe\\lxtray-<hash of the home>).\n"
           "Stop it with Ctrl-C or Ctrl-Break, or by closing its console.\n";
}

std::string protectProcessMemory() {
    // The user's own processes may open this one whatever it does; what can
    // go is the crash dialog and the report (with memory) it would offer.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return {};
}

// Handles have no per-process soft limit to lift.
void raiseOpenFileLimit() {}

bool isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace lxsuite::tray
