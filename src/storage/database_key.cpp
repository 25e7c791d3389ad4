#include "storage/database_key.h"

#include <cstdint>
#include <cstdio>
#include "util/secret.h"

namespace lxappaware {

namespace {

struct FixedIdentifier {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// Not a secret by itself; it only ties the key to this database's purpose.
constexpr FixedIdentifier kKeyIdentifier = {
    0x6F1C2A9E, 0x3B47, 0x4D8A, {0x9E, 0x21, 0x5C, 0x7B, 0x0D, 0x44, 0xA3, 0xF6}};
constexpr char kSeparator = '|';

std::string identifierText(const FixedIdentifier& id) {
    char text[40] = {};
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2), static_cast<unsigned>(id.data3),
                  id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                  id.data4[7]);
    return text;
}

}  // namespace

std::optional<std::string> makeDatabaseKey(const std::string& accountId, host::HostServices& services) {
    std::optional<std::string> seed = services.securitySeed();
    if (!seed || seed->empty()) return std::nullopt;
    const std::string identifierFingerprint = services.makeFingerprintLower(identifierText(kKeyIdentifier));
    if (identifierFingerprint.empty()) {
        wipeSecret(*seed);
        return std::nullopt;
    }
    std::string material = *seed + kSeparator + identifierFingerprint;
    if (!accountId.empty()) material += kSeparator + accountId;
    wipeSecret(*seed);
    std::string key = services.makeFingerprintLower(material);
    wipeSecret(material);
    if (key.empty()) return std::nullopt;
    return key;
}

}  // namespace lxappaware
