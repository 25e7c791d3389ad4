#include "crypto.h"

#include <array>
#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include "file_bytes.h"
#include "suite_home.h"

namespace lxsuite {

namespace {

constexpr std::string_view kMagic = "LXENC1";
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kHeaderSize = kMagic.size() + kSaltSize + kNonceSize;
constexpr std::string_view kKeyInfo = "lxsuite sealed file v1";
// Sealed files are configuration, never this big; the cap keeps a bad file
// from exhausting memory.
constexpr size_t kMaxFileSize = 64 * 1024 * 1024;
constexpr size_t kMaxSeedSize = 4096;

class SecretKey {
public:
    SecretKey() = default;
    ~SecretKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    unsigned char* data() { return bytes_.data(); }

private:
    std::array<unsigned char, kKeySize> bytes_{};
};

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

bool deriveKey(std::string_view seed, std::string_view salt, SecretKey& key) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    size_t length = kKeySize;
    return ctx && EVP_PKEY_derive_init(ctx.get()) > 0 && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) > 0 &&
           EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes(salt), static_cast<int>(salt.size())) > 0 &&
           EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes(seed), static_cast<int>(seed.size())) > 0 &&
           EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), bytes(kKeyInfo), static_cast<int>(kKeyInfo.size())) > 0 &&
           EVP_PKEY_derive(ctx.get(), key.data(), &length) > 0 && length == kKeySize;
}

// Starts AES-256-GCM in either direction with the key, nonce and header.
CipherCtx startCipher(bool encrypt, SecretKey& key, std::string_view nonce, std::string_view header) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int ignored = 0;
    int e = encrypt ? 1 : 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, e) <= 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) <= 0 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), bytes(nonce), e) <= 0 ||
        EVP_CipherUpdate(ctx.get(), nullptr, &ignored, bytes(header), static_cast<int>(header.size())) <= 0) {
        return nullptr;
    }
    return ctx;
}

}  // namespace

std::optional<std::string> encryptWithSeed(std::string_view plain, std::string_view seed) {
    if (seed.empty() || plain.size() > kMaxFileSize) {
        return std::nullopt;
    }
    std::string out(kHeaderSize + plain.size() + kTagSize, '\0');
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    if (RAND_bytes(bytes(out) + kMagic.size(), static_cast<int>(kSaltSize + kNonceSize)) != 1) {
        return std::nullopt;
    }
    std::string_view view(out);
    std::string_view header = view.substr(0, kMagic.size() + kSaltSize);
    std::string_view salt = view.substr(kMagic.size(), kSaltSize);
    std::string_view nonce = view.substr(kMagic.size() + kSaltSize, kNonceSize);

    SecretKey key;
    if (!deriveKey(seed, salt, key)) {
        return std::nullopt;
    }
    CipherCtx ctx = startCipher(true, key, nonce, header);
    int written = 0;
    int finalWritten = 0;
    unsigned char* body = bytes(out) + kHeaderSize;
    if (!ctx || EVP_EncryptUpdate(ctx.get(), body, &written, bytes(plain), static_cast<int>(plain.size())) <= 0 ||
        EVP_EncryptFinal_ex(ctx.get(), body + written, &finalWritten) <= 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) <= 0) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> decryptWithSeed(std::string_view sealed, std::string_view seed) {
    if (seed.empty() || sealed.size() < kHeaderSize + kTagSize || sealed.substr(0, kMagic.size()) != kMagic ||
        sealed.size() > kMaxFileSize + kHeaderSize + kTagSize) {
        return std::nullopt;
    }
    std::string_view header = sealed.substr(0, kMagic.size() + kSaltSize);
    std::string_view salt = sealed.substr(kMagic.size(), kSaltSize);
    std::string_view nonce = sealed.substr(kMagic.size() + kSaltSize, kNonceSize);
    std::string_view body = sealed.substr(kHeaderSize, sealed.size() - kHeaderSize - kTagSize);
    std::string tag(sealed.substr(sealed.size() - kTagSize));

    SecretKey key;
    if (!deriveKey(seed, salt, key)) {
        return std::nullopt;
    }
    CipherCtx ctx = startCipher(false, key, nonce, header);
    std::string plain(body.size(), '\0');
    int written = 0;
    int finalWritten = 0;
    if (!ctx || EVP_DecryptUpdate(ctx.get(), bytes(plain), &written, bytes(body), static_cast<int>(body.size())) <= 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) <= 0 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + written, &finalWritten) <= 0) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

std::optional<std::string> readSuiteSeed() {
    std::string error;
    std::optional<std::string> seed = readFileBytes(configDir() + "/seed", kMaxSeedSize, error);
    if (!seed) {
        return std::nullopt;
    }
    while (!seed->empty() && (seed->back() == '\n' || seed->back() == '\r')) {
        seed->pop_back();
    }
    if (seed->empty()) {
        return std::nullopt;
    }
    return seed;
}

bool encryptFile(const std::string& plainPath, const std::string& sealedPath, std::string_view seed,
                 std::string& error) {
    std::optional<std::string> plain = readFileBytes(plainPath, kMaxFileSize, error);
    if (!plain) {
        return false;
    }
    const bool sealed = encryptToFile(*plain, sealedPath, seed, error);
    OPENSSL_cleanse(plain->data(), plain->size());
    return sealed;
}

bool encryptToFile(std::string_view plain, const std::string& sealedPath, std::string_view seed, std::string& error) {
    std::optional<std::string> sealed = encryptWithSeed(plain, seed);
    if (!sealed) {
        error = seed.empty() ? "no security seed" : "encryption failed";
        return false;
    }
    return replaceFileAtomically(sealedPath, *sealed, error);
}

std::optional<std::string> readPlainFile(const std::string& path, std::string& error) {
    return readFileBytes(path, kMaxFileSize, error);
}

bool decryptFile(const std::string& sealedPath, std::string_view seed, std::string& plain, std::string& error) {
    std::optional<std::string> sealed = readFileBytes(sealedPath, kMaxFileSize + kHeaderSize + kTagSize, error);
    if (!sealed) {
        return false;
    }
    std::optional<std::string> opened = decryptWithSeed(*sealed, seed);
    if (!opened) {
        error = "cannot decrypt " + sealedPath + ": wrong seed or damaged file";
        return false;
    }
    plain = std::move(*opened);
    return true;
}

}  // namespace lxsuite
