/*
 * Hashes a buffer with SHA-256 and writes the result as UTF-16 hex text, refusing bad arguments
 * before it touches the output.
 */
#include "fingerprint_object.h"

#include <openssl/sha.h>

namespace lxsuite::vok {

int32_t FingerprintObject::digest(const void* input, int32_t length, int32_t mode, int32_t /*flags*/, char16_t* output,
                                  int32_t capacity) {
    if (!output || capacity < kHexLength + 1 || length < 0 || (!input && length > 0) || mode != kSha256) {
        return -1;
    }
    unsigned char hash[SHA256_DIGEST_LENGTH];
    static const unsigned char kEmpty = 0;
    // Null input gets here only with length 0; kEmpty then supplies a valid pointer from which no
    // byte is read.
    SHA256(input ? static_cast<const unsigned char*>(input) : &kEmpty, static_cast<size_t>(length), hash);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        // High half first: a byte 0x3F at i = 1 puts '3' at index 2 and 'f' at index 3.
        output[2 * i] = static_cast<char16_t>(kHex[hash[i] >> 4]);
        output[2 * i + 1] = static_cast<char16_t>(kHex[hash[i] & 0x0F]);
    }
    output[kHexLength] = u'\0';
    return kHexLength;
}

}  // namespace lxsuite::vok
