#include "host/base_library.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <lxsuite/base.h>
#include "host/ref_handle.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/user_alert.h"

namespace lxappaware::host {

namespace {

constexpr const char* kBaseLibrary = "lxbase.dll";
constexpr int32_t kHomeCapacity = 260;

// loadLXLibrary of the base library if it is loaded already; it is the only
// way in, so without the library this yields null.
platform::ModuleHandle loadThroughBaseLibrary(std::string_view suiteName, const char16_t* directory) {
    auto load = reinterpret_cast<lxsuite::LoadLXLibraryFn>(baseExport("loadLXLibrary"));
    if (!load) return nullptr;
    const std::u16string name = platform::utf8ToUtf16(suiteName);
    int32_t status = lxsuite::kLoadOk;
    void* module = load(name.c_str(), directory, 1, &status);
    if (status == lxsuite::kLoadVerificationFailed) {
        // A module that fails its integrity check may have been replaced by
        // someone else; carrying on with it is not safe.
        platform::alertUser("lxappaware",
                            "the suite module " + std::string(suiteName) + " failed its integrity check; ending.");
        std::_Exit(1);
    }
    return module;
}

}  // namespace

platform::ModuleHandle loadHostModule(std::string_view suiteName) {
    if (auto module = platform::findLoadedModule(suiteName)) return module;
    return loadThroughBaseLibrary(suiteName, u"");
}

platform::ModuleHandle loadBaseLibrary() {
    if (auto module = loadHostModule(kBaseLibrary)) return module;
    if (auto module = platform::findLoadedModule(kBaseLibrary)) return module;
    const std::u16string parentFolder = {u'.', u'.', static_cast<char16_t>(platform::kPathSeparator)};
    return loadThroughBaseLibrary(kBaseLibrary, parentFolder.c_str());
}

void* baseExport(const char* symbol) { return platform::findExport(platform::findLoadedModule(kBaseLibrary), symbol); }

void* hostExport(std::string_view suiteName, const char* symbol) {
    return platform::findExport(loadHostModule(suiteName), symbol);
}

std::u16string homeDirectory() {
    auto home = reinterpret_cast<lxsuite::HomeDirectoryFn>(baseExport("homeDirectory"));
    if (!home) return {};
    char16_t buffer[kHomeCapacity] = {};
    if (!home(1, buffer, kHomeCapacity)) return {};
    // The library may fill the whole buffer; never read past it.
    std::u16string_view text(buffer, kHomeCapacity);
    return std::u16string(text.substr(0, text.find(u'\0')));
}

void createDirectories(const std::u16string& path) {
    auto create = reinterpret_cast<lxsuite::CreateDirectoriesFn>(baseExport("createDirectories"));
    if (create) create(path.c_str());
}

std::optional<std::string> securitySeed() {
    auto seed = reinterpret_cast<lxsuite::GetSecuritySeedFn>(baseExport("getSecuritySeed"));
    if (!seed) return std::nullopt;
    const char* text = seed();
    if (!text) return std::nullopt;
    return std::string(text);
}

std::string generateUuid() {
    auto generate = reinterpret_cast<lxsuite::GenerateUuidFn>(baseExport("generateUuid"));
    if (!generate) return {};
    RefHandle<lxsuite::IText> text(generate());
    if (!text) return {};
    const int32_t length = text->length();
    const char* chars = text->chars();
    if (!chars || length <= 0) return {};
    return std::string(chars, static_cast<size_t>(length));
}

int32_t decryptFile(const std::string& utf8Path, std::string& plain) {
    auto decrypt = reinterpret_cast<lxsuite::DecryptNonPEFn>(baseExport("DecryptNonPE"));
    if (!decrypt) return -1;
    lxsuite::IBlob* raw = nullptr;
    const int32_t status = decrypt(utf8Path.c_str(), &raw);
    auto blob = RefHandle<lxsuite::IBlob>::takeOver(raw);
    if (status != 0 || !blob) return -1;
    uint64_t size = 0;
    if (blob->size(&size) != 0) return -1;
    try {
        std::string bytes(static_cast<size_t>(size), '\0');
        uint64_t inOut = size;
        const int32_t result = blob->read(bytes.data(), &inOut);
        plain = std::move(bytes);
        return result;
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
}

}  // namespace lxappaware::host
