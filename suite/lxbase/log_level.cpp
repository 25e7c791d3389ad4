// The log level setting, the same on every system.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "log_file.h"
#include "settings_file.h"

namespace lxsuite::base {

bool levelIsLogged(int32_t level) {
    struct LevelState {
        std::mutex guard;
        std::string settingsPath;
        std::chrono::steady_clock::time_point readAt;
        bool errorsOnly = false;
    };
    static LevelState& state = *new LevelState;  // never destroyed, as the log's

    const auto now = std::chrono::steady_clock::now();
    std::string path = settingsFilePath();
    std::lock_guard<std::mutex> hold(state.guard);
    if (path != state.settingsPath || now - state.readAt >= kLogCheckInterval) {
        state.errorsOnly = readSetting("log_level") == std::optional<std::string>("error");
        state.settingsPath = std::move(path);
        state.readAt = now;
    }
    return !state.errorsOnly || level >= 4;
}

}  // namespace lxsuite::base
