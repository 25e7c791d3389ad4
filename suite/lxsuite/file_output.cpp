#include "file_output.h"

#include <vector>

#include <openssl/rand.h>

#include "common/file_bytes.h"

namespace lxsuite::tool {

namespace {

bool randomBytes(std::vector<unsigned char>& bytes) {
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

std::string hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& contents, mode_t mode, std::string& error) {
    return lxsuite::replaceFileAtomically(path, contents, error, mode);
}

std::string randomHex(size_t count) {
    std::vector<unsigned char> bytes(count);
    return randomBytes(bytes) ? hex(bytes) : std::string();
}

std::string randomUuid() {
    std::vector<unsigned char> bytes(16);
    if (!randomBytes(bytes)) return {};
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    const std::string h = hex(bytes);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace lxsuite::tool
