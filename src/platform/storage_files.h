// File operations of the history database: owner-only files and folders, and
// removal or renaming with the error reported as a value.
#pragma once
#include <string>

namespace lxappaware::platform {

// Creates the file when missing and makes it readable and writable by its
// owner only, whatever the umask; never follows a symbolic link. false when
// the file cannot be opened.
bool makeOwnerOnlyFile(const std::string& utf8Path);
// Sets the folder's mode to 0700; false when that fails.
bool makeOwnerOnlyFolder(const std::string& utf8Path);

// Whether any entry (a dangling symbolic link too) exists at the path.
bool entryExists(const std::string& utf8Path);
// 0 on success, else the errno of the failed call.
int removeFile(const std::string& utf8Path);
int renameFile(const std::string& utf8From, const std::string& utf8To);

}  // namespace lxappaware::platform
