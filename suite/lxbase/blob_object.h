// IBlob over owned bytes. Starts at count 1, owned by the receiver, which
// releases it once. The bytes are wiped on destruction: they are decrypted.
#pragma once
#include <string>

#include <lxsuite/base.h>

#include "ref_counted.h"

namespace lxsuite::base {

class BlobObject final : public RefCounted<BlobObject, IBlob> {
public:
    explicit BlobObject(std::string bytes) : RefCounted(1), bytes_(std::move(bytes)) {}
    int32_t size(uint64_t* out) override;
    // Copies min(*inOutSize, size) bytes and stores that count in *inOutSize.
    int32_t read(void* buffer, uint64_t* inOutSize) override;

private:
    friend class RefCounted<BlobObject, IBlob>;
    ~BlobObject();
    std::string bytes_;
};

}  // namespace lxsuite::base
