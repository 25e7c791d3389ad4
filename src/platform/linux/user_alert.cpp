/*
 * Writes the alert to standard error as "title: text" and flushes it at once.
 */
#include "platform/user_alert.h"

#include <cstdio>

namespace lxappaware::platform {

void alertUser(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace lxappaware::platform
