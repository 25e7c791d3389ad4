#include "host/fingerprint.h"

#include <lxsuite/base.h>
#include "host/host_object_set.h"
#include "host/ref_handle.h"
#include "platform/text.h"

namespace lxappaware::host {

namespace {

constexpr int32_t kDigestCapacity = 516;

std::u16string digestBytes(const std::string& bytes) {
    auto module = HostObjectSet::instance().loadModule("module.base");
    auto create = reinterpret_cast<lxsuite::CreateVOKObjectFn>(platform::findExport(module, "CreateVOKObject"));
    if (!create) return {};
    void* raw = nullptr;
    create(lxsuite::kFingerprintId, &raw);
    auto fingerprint = RefHandle<lxsuite::IFingerprint>::takeOver(static_cast<lxsuite::IFingerprint*>(raw));
    if (!fingerprint) return {};
    char16_t output[kDigestCapacity] = {};
    if (fingerprint->digest(bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0, output, kDigestCapacity) < 0)
        return {};
    std::u16string_view text(output, kDigestCapacity);
    return std::u16string(text.substr(0, text.find(u'\0')));
}

}  // namespace

std::u16string makeFingerprint(const std::u16string& text) { return digestBytes(platform::utf16LeBytes(text)); }

std::string makeFingerprintLower(const std::string& text) {
    // The digest is hexadecimal text, so ASCII folding covers every character.
    return platform::asciiLowerCase(platform::utf16ToUtf8(digestBytes(text)));
}

}  // namespace lxappaware::host
