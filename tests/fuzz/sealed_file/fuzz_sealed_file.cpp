// The sealed-file format, as the common code opens it and as the base
// library's DecryptNonPE opens a file of it. An altered or foreign text never
// opens; the input sealed and then altered in one byte never opens either.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <lxsuite/base.h>

#include "common/crypto.h"
#include "fuzz_home.h"

namespace {

lxsuite::DecryptNonPEFn decryptNonPE() {
    static const lxsuite::DecryptNonPEFn fn = [] {
        void* module = dlopen(LXFUZZ_BASE_LIBRARY, RTLD_NOW);
        if (!module) abort();
        auto found = reinterpret_cast<lxsuite::DecryptNonPEFn>(dlsym(module, "DecryptNonPE"));
        if (!found) abort();
        return found;
    }();
    return fn;
}

void checkDecryptFile(std::string_view sealed, const std::optional<std::string>& expected) {
    const lxfuzz::FuzzHome& home = lxfuzz::FuzzHome::get();
    home.write("Config/input.xml", sealed);
    lxsuite::IBlob* blob = nullptr;
    const int32_t result = decryptNonPE()(home.file("Config/input.xml").c_str(), &blob);
    if ((result == 0) != expected.has_value() || (result == 0) != (blob != nullptr)) abort();
    if (!blob) return;
    uint64_t size = 0;
    if (blob->size(&size) != 0 || size != expected->size()) abort();
    std::string plain(size, '\0');
    uint64_t filled = size;
    if (blob->read(plain.data(), &filled) != 0 || filled != size || plain != *expected) abort();
    blob->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view seed = lxfuzz::FuzzHome::kSeed;

    // The input as a sealed file.
    const std::optional<std::string> opened = lxsuite::decryptWithSeed(input, seed);
    checkDecryptFile(input, opened);

    // The input as a plain text: it comes back whole, and a flipped byte
    // anywhere in the sealed form (magic, salt, nonce, text or tag) is refused.
    const std::optional<std::string> sealed = lxsuite::encryptWithSeed(input, seed);
    if (!sealed) abort();
    const std::optional<std::string> back = lxsuite::decryptWithSeed(*sealed, seed);
    if (!back || *back != input) abort();
    std::string altered = *sealed;
    const size_t at = size == 0 ? 0 : data[0] % altered.size();
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    if (lxsuite::decryptWithSeed(altered, seed)) abort();
    if (lxsuite::decryptWithSeed(std::string_view(*sealed).substr(0, sealed->size() - 1), seed)) abort();
    return 0;
}
