// Telling the person at the machine about a failure that ends the process.
#pragma once
#include <string>

namespace lxappaware::platform {

// Says `text` where the user sees it before the process ends: standard
// error on Linux; standard error and a message box on Windows, whose host
// runs without a console of its own. Returns once the user was told (on
// Windows, when the box is closed).
void alertUser(const std::string& title, const std::string& text);

}  // namespace lxappaware::platform
