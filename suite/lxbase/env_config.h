// The environment object of envConfigInstance: one per process, never freed.
#pragma once
#include <lxsuite/base.h>

namespace lxsuite::base {

class EnvConfig final : public IEnvConfig {
public:
    static EnvConfig& instance();
    // The setting "server_base_address", read afresh. The text stays valid
    // until the same thread calls again.
    const char* serverBaseAddress() override;

private:
    EnvConfig() = default;
};

}  // namespace lxsuite::base
