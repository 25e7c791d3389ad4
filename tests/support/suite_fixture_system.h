// What the test support needs of the operating system, one file per system:
// suite_fixture_posix.cpp and suite_fixture_windows.cpp.
#pragma once
#include <cstddef>
#include <string>

namespace lxtest::sys {

// A new, empty folder of this user's under the temporary folder, short
// enough that a socket path below it fits in sockaddr_un (UTF-8).
std::string makeTemporaryFolder();

// Sets (value != nullptr) or removes an environment variable of the process,
// as the modules loaded into it read the environment.
void setEnvironment(const std::string& name, const char* value);

long currentProcessId();

// Bytes from the system's random source; throws when there is none.
std::string randomBytes(std::size_t count);

// Only the owner may read or write the file (the seed).
void restrictToOwner(const std::string& path);

// A folder of the owner's alone (0700), kept when it exists.
void makeOwnerFolder(const std::string& path);

// Permission bits of the file or folder itself (a link is not followed), -1
// when missing. Windows has no such bits: 0600 (a folder: 0700) stands for
// a descriptor that lets this user alone in, 0666 (0777) for any other.
int fileMode(const std::string& path);

// Removes the folder and what it holds, as far as it can, once: on Windows a
// file a module still holds open (the log) lingers until it is closed, and
// std::filesystem::remove_all would wait for it without end.
void removeTree(const std::string& path);

// Whether this runs under Wine, which keeps no access lists on files: what
// only a real Windows machine shows is not asserted there.
bool underWine();

// The folder the modules and the plug-in of this build are loaded from, and
// the folder of its programs.
std::string moduleDir();
std::string binDir();

}  // namespace lxtest::sys
