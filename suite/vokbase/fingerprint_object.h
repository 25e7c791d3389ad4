// IFingerprint of "module.base": SHA-256 as 64 lower-case hex characters.
// Created with count 1, owned by the caller.
#pragma once
#include <lxsuite/base.h>

#include "ref_counted.h"

namespace lxsuite::vok {

class FingerprintObject final : public RefCounted<FingerprintObject, IFingerprint> {
public:
    static constexpr int32_t kSha256 = 1;
    static constexpr int32_t kHexLength = 64;

    FingerprintObject() : RefCounted(1) {}
    int32_t algorithm() override { return kSha256; }
    int32_t outputLength() override { return kHexLength; }
    // Writes the digest of `length` bytes and a NUL into `output`; returns 64,
    // or a negative value for null arguments, a negative length, a mode other
    // than 1 or a capacity below 65.
    int32_t digest(const void* input, int32_t length, int32_t mode, int32_t flags, char16_t* output,
                   int32_t capacity) override;

private:
    friend class RefCounted<FingerprintObject, IFingerprint>;
    ~FingerprintObject() = default;
};

}  // namespace lxsuite::vok
