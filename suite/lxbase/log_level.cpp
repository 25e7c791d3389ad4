// The log level setting, the same on every system.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "log_file.h"
#include "settings_file.h"

namespace lxsuite::base {

bool levelIsLogged(int32_t level, const std::string& home) {
    struct LevelState {
        std::mutex guard;
        std::string home;
        std::chrono::steady_clock::time_point readAt;
        bool errorsOnly = false;
    };
    static LevelState& state = *new LevelState;  // never destroyed, as the log's

    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(state.guard);
    if (home != state.home || now - state.readAt >= kLogCheckInterval) {
        state.errorsOnly = readSetting("log_level") == std::optional<std::string>("error");
        state.home = home;
        state.readAt = now;
    }
    return !state.errorsOnly || level >= 4;
}

}  // namespace lxsuite::base
