#include "blob_object.h"

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>

namespace lxsuite::base {

int32_t BlobObject::size(uint64_t* out) {
    if (!out) {
        return -1;
    }
    *out = bytes_.size();
    return 0;
}

int32_t BlobObject::read(void* buffer, uint64_t* inOutSize) {
    if (!buffer || !inOutSize) {
        return -1;
    }
    // Never more than the blob holds, so the count fits a size_t.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(*inOutSize, bytes_.size()));
    std::memcpy(buffer, bytes_.data(), count);
    *inOutSize = count;
    return 0;
}

BlobObject::~BlobObject() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

}  // namespace lxsuite::base
