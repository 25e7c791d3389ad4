#include "key_value_store.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "common/settings_file.h"

namespace lxsuite::config {

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore* store = new KeyValueStore;
    return *store;
}

bool KeyValueStore::get(const char* key, char* buffer, uint32_t* size) {
    if (!key || !*key || !size) return false;
    const std::optional<std::string> value = readSetting(key);
    if (!value) return false;
    if (value->size() >= UINT32_MAX) return false;
    const uint32_t needed = static_cast<uint32_t>(value->size()) + 1;
    if (!buffer) {
        *size = needed;
        return true;
    }
    const uint32_t room = *size;
    *size = needed;
    if (room == 0) return false;
    const size_t copied = std::min<size_t>(value->size(), room - 1);
    std::memcpy(buffer, value->data(), copied);
    buffer[copied] = '\0';
    return room >= needed;
}

bool KeyValueStore::set(const char* key, const char* value) {
    if (!key || !*key || !value) return false;
    return writeSetting(key, value);
}

bool KeyValueStore::remove(const char* key) {
    if (!key || !*key) return false;
    return removeSetting(key);
}

}  // namespace lxsuite::config

LXSUITE_EXPORT lxsuite::IKeyValueStore* GetKV() { return &lxsuite::config::KeyValueStore::instance(); }
