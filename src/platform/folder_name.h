// Names the file system of this system cannot hold as a folder. What every
// system refuses ("/", "\\", control characters, "." and "..") is the
// callers' own check; this adds what one system alone refuses.
#pragma once
#include <string_view>

namespace lxappaware::platform {

// Whether a folder of this name can be made here. Linux takes every name;
// Windows takes what isWindowsFolderName takes.
bool isUsableFolderName(std::string_view name);

// The Windows rule, on every system: false for the reserved device names
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9 and their superscript forms, CONIN$,
// CONOUT$; with or without an extension, in any case), a name ending in a
// dot or a blank, and one holding < > : " / \ | ? * or a control character
// (so a drive prefix such as "C:" too).
bool isWindowsFolderName(std::string_view name);

}  // namespace lxappaware::platform
