#include "env_config.h"

#include <optional>
#include <string>

#include "settings_file.h"

namespace lxsuite::base {

EnvConfig& EnvConfig::instance() {
    static EnvConfig* config = new EnvConfig();  // outlives every caller
    return *config;
}

const char* EnvConfig::serverBaseAddress() {
    thread_local std::string address;
    std::optional<std::string> value = readSetting("server_base_address");
    if (!value) {
        return nullptr;
    }
    address = std::move(*value);
    return address.c_str();
}

}  // namespace lxsuite::base
