// The settings store of the suite over Config/settings.json.
#pragma once
#include <cstdint>
#include <lxsuite/notification.h>

namespace lxsuite::config {

class KeyValueStore final : public lxsuite::IKeyValueStore {
public:
    static KeyValueStore& instance();

    // Null buffer: *size = value size with its NUL, true. Otherwise the value
    // (cut to fit, always NUL-terminated) is copied, *size = the full size
    // with NUL, and false says it did not fit. false also for a missing key.
    bool get(const char* key, char* buffer, uint32_t* size) override;
    bool set(const char* key, const char* value) override;
    bool remove(const char* key) override;

private:
    KeyValueStore() = default;
};

}  // namespace lxsuite::config
