// What the tool's commands ask of the system, one file per system:
// tool_system.cpp for Linux, tool_system_windows.cpp for Windows.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>

namespace lxsuite::tool {

// Runs the host (lxtray beside this program) in the foreground: in this
// process's place on Linux, as a child on the same console on Windows, whose
// exit code is returned. When it cannot be started, `error` says why.
int runHostProgram(std::string& error);

// Only our user may enter `folder` afterwards (mode 0700; on Windows a
// protected access list for the user alone).
bool restrictToOwner(const std::string& folder);

bool pathExists(const std::string& path);
// Whether `path` names a regular file (not a folder, link target aside).
bool isRegularFile(const std::string& path);

// Creates `folder` for our user alone, or accepts it when it exists.
bool createOwnerFolder(const std::string& folder, std::string& error);

// Creates `path` with `contents` (and `mode`: ours alone on Windows) only
// when it does not exist yet. Returns false with `error` set on failure;
// `created` says whether it was written.
bool createFileIfMissing(const std::string& path, const std::string& contents, mode_t mode, bool& created,
                         std::string& error);

// Where "%appdata%" points for the data folders of scanned applications;
// "" when there is none.
std::string appDataFolder();

// The local calendar time of `seconds`; false when the system cannot tell.
bool localCalendarTime(std::time_t seconds, std::tm& local);

// The file of the suite module `suiteName` ("lxappaware.dll") in `folder`.
std::string modulePath(const std::string& folder, const char* suiteName);
// That module when this process has it loaded already, else null. Modules
// are loaded verified (common/module_file.h).
void* loadedModule(const std::string& folder, const char* suiteName);

}  // namespace lxsuite::tool
