// The base library's module loading, seed, folders, UUIDs, sealed files and
// switches, through its exports.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "common/crypto.h"
#include "common/module_file.h"
#include "common/module_set.h"
#include "common/wide_text.h"
#include "lxbase_exports.h"

namespace fs = std::filesystem;

namespace {

using lxtest::BaseExports;

std::u16string wide(const std::string& text) { return lxsuite::utf8ToUtf16(text); }

// A private folder holding copies of a real module, to be spoiled per case.
class ModuleFolder {
public:
    ModuleFolder() {
        char pattern[] = "/tmp/lxmod-XXXXXX";
        if (!mkdtemp(pattern)) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~ModuleFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void copyModule(const std::string& target, mode_t mode) const {
        fs::copy_file(LXTEST_PROBE_MODULE, file(target));
        chmod(file(target).c_str(), mode);
    }

private:
    std::string path_;
};

void* load(const std::u16string& name, const std::u16string& directory, int32_t& status) {
    status = -1;
    return BaseExports::get().loadLXLibrary(name.c_str(), directory.c_str(), 1, &status);
}

TEST(LxbaseLoadLibrary, VerifiesFileAndFolder) {
    lxtest::SuiteHome home;
    ModuleFolder folder;
    folder.copyModule("libgood.so", 0644);
    folder.copyModule("libgroupw.so", 0664);
    folder.copyModule("libotherw.so", 0646);
    fs::create_symlink(folder.file("libgood.so"), folder.file("liblinked.so"));

    struct Case {
        const char* name;
        int32_t status;
    } cases[] = {
        {"good.dll", lxsuite::kLoadOk},
        {"GOOD.DLL", lxsuite::kLoadNotFound},  // the stem keeps its case
        {"groupw.dll", lxsuite::kLoadVerificationFailed},
        {"otherw.dll", lxsuite::kLoadVerificationFailed},
        {"linked.dll", lxsuite::kLoadVerificationFailed},
        {"missing.dll", lxsuite::kLoadNotFound},
        {"../good.dll", lxsuite::kLoadFailed},
        {"", lxsuite::kLoadFailed},
    };
    for (const Case& c : cases) {
        int32_t status = 0;
        void* handle = load(wide(c.name), wide(folder.path()), status);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(handle != nullptr, c.status == lxsuite::kLoadOk) << c.name;
        if (handle) {
            auto probe = reinterpret_cast<int (*)()>(dlsym(handle, "lxtestProbe"));
            ASSERT_NE(probe, nullptr);
            EXPECT_EQ(probe(), 42);
        }
    }
    // Refusals are logged; the names tell which file.
    EXPECT_NE(home.logText().find("libgroupw.so"), std::string::npos);
}

TEST(LxbaseLoadLibrary, RefusesAWritableFolder) {
    lxtest::SuiteHome home;
    ModuleFolder folder;
    folder.copyModule("libgood.so", 0644);
    chmod(folder.path().c_str(), 0770);
    int32_t status = 0;
    EXPECT_EQ(load(u"good.dll", wide(folder.path()), status), nullptr);
    EXPECT_EQ(status, lxsuite::kLoadVerificationFailed);
}

TEST(LxbaseLoadLibrary, RefusesAFileOfAnotherUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file away";
    }
    lxtest::SuiteHome home;
    ModuleFolder folder;
    folder.copyModule("libforeign.so", 0644);
    ASSERT_EQ(chown(folder.file("libforeign.so").c_str(), 4242, static_cast<gid_t>(-1)), 0);
    int32_t status = 0;
    EXPECT_EQ(load(u"foreign.dll", wide(folder.path()), status), nullptr);
    EXPECT_EQ(status, lxsuite::kLoadVerificationFailed);
}

// A refused module is named, with what is wrong with it.
TEST(ModuleVerification, SaysWhyAModuleIsRefused) {
    ModuleFolder folder;
    folder.copyModule("libgood.so", 0644);
    folder.copyModule("libgroupw.so", 0664);
    folder.copyModule("libotherw.so", 0646);
    fs::create_symlink(folder.file("libgood.so"), folder.file("liblinked.so"));
    fs::create_directory(folder.file("libdir.so"));
    struct Case {
        const char* name;
        lxsuite::ModuleCheck check;
        std::string reason;
    };
    const Case cases[] = {
        {"good.dll", lxsuite::ModuleCheck::Ok, ""},
        {"groupw.dll", lxsuite::ModuleCheck::Unsafe, "it is writable by others (mode 0664)"},
        {"otherw.dll", lxsuite::ModuleCheck::Unsafe, "it is writable by others (mode 0646)"},
        {"linked.dll", lxsuite::ModuleCheck::Unsafe, "it is a symbolic link"},
        {"dir.dll", lxsuite::ModuleCheck::Unsafe, "it is not a regular file"},
        {"missing.dll", lxsuite::ModuleCheck::NotFound, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string file = "lib" + std::string(c.name).substr(0, std::strlen(c.name) - 4) + ".so";
        std::string reason;
        EXPECT_EQ(lxsuite::verifyModuleFile(folder.file(file), &reason), c.check) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        const lxsuite::ModuleLoad load = lxsuite::loadVerifiedModule(folder.path(), c.name);
        EXPECT_EQ(load.check, c.check) << c.name;
        if (c.check == lxsuite::ModuleCheck::Unsafe) {
            EXPECT_EQ(load.error, "module " + file + " failed verification: " + folder.file(file) + ": " + c.reason);
        }
    }
    chmod(folder.path().c_str(), 0775);
    std::string reason;
    EXPECT_EQ(lxsuite::verifyModuleFile(folder.file("libgood.so"), &reason), lxsuite::ModuleCheck::Unsafe);
    EXPECT_EQ(reason, "its folder " + folder.path() + " is writable by others (mode 0775)");
}

// The host's own modules are checked as the plug-in is, and named when refused.
TEST(ModuleSet, RefusesAnUnsafeSuiteModuleByName) {
    ModuleFolder folder;
    fs::copy_file(lxtest::buildModuleDir() + "/liblxbase.so", folder.file("liblxbase.so"));
    chmod(folder.file("liblxbase.so").c_str(), 0666);
    std::string error;
    EXPECT_FALSE(lxsuite::loadSuiteModules(folder.path(), error));
    EXPECT_EQ(error, "module liblxbase.so failed verification: " + folder.file("liblxbase.so") +
                         ": it is writable by others (mode 0666)");
    EXPECT_EQ(dlopen(folder.file("liblxbase.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(LxbaseLoadLibrary, FindsModulesBesideItselfOrInTheParent) {
    lxtest::SuiteHome home;
    int32_t status = 0;
    void* guard = load(u"lxguard.dll", u"", status);
    EXPECT_EQ(status, lxsuite::kLoadOk);
    EXPECT_EQ(guard, dlopen((lxtest::buildModuleDir() + "/liblxguard.so").c_str(), RTLD_NOW | RTLD_NOLOAD));
    // The parent of the module folder holds no modules.
    for (const char16_t* parent : {u"..\\", u"../"}) {
        EXPECT_EQ(load(u"lxguard.dll", parent, status), nullptr);
        EXPECT_EQ(status, lxsuite::kLoadNotFound);
    }
}

TEST(LxbaseSeed, ReadsTheHomesSeed) {
    lxtest::SuiteHome home;
    const char* seed = BaseExports::get().getSecuritySeed();
    ASSERT_NE(seed, nullptr);
    const std::string original = home.readFile("Config/seed");
    EXPECT_EQ(std::string(seed), original);

    home.writeFile("Config/seed", "changed-seed\r\n");
    EXPECT_STREQ(BaseExports::get().getSecuritySeed(), "changed-seed");
    // A pointer handed out earlier still reads the old seed.
    EXPECT_EQ(std::string(seed), original);

    home.writeFile("Config/seed", "\n");
    EXPECT_EQ(BaseExports::get().getSecuritySeed(), nullptr);
    fs::remove(home.file("Config/seed"));
    EXPECT_EQ(BaseExports::get().getSecuritySeed(), nullptr);
}

class LxbaseDecrypt : public ::testing::Test {
protected:
    // Seals `plain` with this home's seed as the suite tool does.
    std::string seal(const std::string& plain) {
        auto sealed = lxsuite::encryptWithSeed(plain, home.readFile("Config/seed"));
        EXPECT_TRUE(sealed.has_value());
        return sealed.value_or("");
    }
    int32_t decrypt(const std::string& sealed, std::string& plain) {
        home.writeFile("Config/sealed.bin", sealed);
        lxsuite::IBlob* blob = nullptr;
        int32_t result = BaseExports::get().decryptNonPE(home.file("Config/sealed.bin").c_str(), &blob);
        if (result != 0) {
            EXPECT_EQ(blob, nullptr);
            return result;
        }
        uint64_t size = 0;
        EXPECT_EQ(blob->size(&size), 0);
        plain.assign(size, '\0');
        uint64_t read = size;
        EXPECT_EQ(blob->read(plain.data(), &read), 0);
        EXPECT_EQ(read, size);
        EXPECT_EQ(blob->release(), 0);  // the caller's one reference
        return result;
    }
    lxtest::SuiteHome home;
};

TEST_F(LxbaseDecrypt, RoundTrip) {
    for (const std::string& plain : {std::string("<appaware frequency=\"60\"/>"), std::string(),
                                     std::string("bin\0ary\xFF", 8), std::string(200000, 'z')}) {
        std::string opened;
        EXPECT_EQ(decrypt(seal(plain), opened), 0);
        EXPECT_EQ(opened, plain);
    }
}

TEST_F(LxbaseDecrypt, ShortReadCopiesWhatFits) {
    home.writeFile("Config/sealed.bin", seal("0123456789"));
    lxsuite::IBlob* blob = nullptr;
    ASSERT_EQ(BaseExports::get().decryptNonPE(home.file("Config/sealed.bin").c_str(), &blob), 0);
    char buffer[4] = {};
    uint64_t size = sizeof buffer;
    EXPECT_EQ(blob->read(buffer, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_NE(blob->read(nullptr, &size), 0);
    blob->release();
}

TEST_F(LxbaseDecrypt, TamperedForeignOrBrokenFilesFail) {
    const std::string sealed = seal("secret configuration");
    // Every region: magic, salt, nonce, ciphertext, tag.
    for (size_t at : {size_t{0}, size_t{8}, size_t{25}, size_t{40}, sealed.size() - 1}) {
        std::string spoiled = sealed;
        spoiled[at] ^= 0x01;
        std::string opened;
        EXPECT_NE(decrypt(spoiled, opened), 0) << "byte " << at;
    }
    std::string opened;
    EXPECT_NE(decrypt(sealed.substr(0, sealed.size() - 1), opened), 0);
    EXPECT_NE(decrypt("LXENC1", opened), 0);
    EXPECT_NE(decrypt("", opened), 0);
    EXPECT_NE(decrypt(lxsuite::encryptWithSeed("x", "another seed").value(), opened), 0);

    lxsuite::IBlob* blob = nullptr;
    EXPECT_NE(BaseExports::get().decryptNonPE(home.file("Config/none.bin").c_str(), &blob), 0);
    EXPECT_NE(BaseExports::get().decryptNonPE(nullptr, &blob), 0);
    EXPECT_NE(BaseExports::get().decryptNonPE(home.file("Config/seed").c_str(), nullptr), 0);
    // Without a seed nothing opens.
    home.writeFile("Config/sealed.bin", sealed);
    fs::remove(home.file("Config/seed"));
    EXPECT_NE(BaseExports::get().decryptNonPE(home.file("Config/sealed.bin").c_str(), &blob), 0);
    EXPECT_EQ(blob, nullptr);
}

TEST(LxbaseUuid, RandomVersion4Texts) {
    std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        lxsuite::IText* text = BaseExports::get().generateUuid();
        ASSERT_NE(text, nullptr);
        text->addRef();  // as the plug-in does: one reference, one release
        std::string uuid(text->chars(), static_cast<size_t>(text->length()));
        EXPECT_EQ(text->release(), 0);
        ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(LxbaseHomeDirectory, WidePathWhenItFits) {
    lxtest::SuiteHome home;
    std::u16string expected = wide(home.path());
    char16_t buffer[260] = {};
    ASSERT_TRUE(BaseExports::get().homeDirectory(1, buffer, 260));
    EXPECT_EQ(std::u16string(buffer), expected);

    const int32_t exact = static_cast<int32_t>(expected.size());
    EXPECT_FALSE(BaseExports::get().homeDirectory(1, buffer, exact));  // no room for the NUL
    EXPECT_TRUE(BaseExports::get().homeDirectory(1, buffer, exact + 1));
    EXPECT_FALSE(BaseExports::get().homeDirectory(2, buffer, 260));
    EXPECT_FALSE(BaseExports::get().homeDirectory(1, nullptr, 260));
}

TEST(LxbaseHomeDirectory, CreateDirectoriesMakesPrivateChain) {
    lxtest::SuiteHome home;
    std::string target = home.file("Documents/t\xC3\xA9ster/appaware");
    BaseExports::get().createDirectories(wide(target).c_str());
    for (const std::string& folder : {home.file("Documents"), target}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    BaseExports::get().createDirectories(wide(target).c_str());  // exists: no harm
    BaseExports::get().createDirectories(nullptr);
}

TEST(LxbaseSwitches, CloudLogOnlyForExactTrue) {
    lxtest::SuiteHome home;
    const std::string device = "device-test-1";
    int32_t out = -1;
    EXPECT_FALSE(BaseExports::get().getCloudLogConfig(device, &out));
    for (const char* value : {"false", "TRUE", "1", ""}) {
        home.setSetting("cloud_log_enabled", value);
        EXPECT_FALSE(BaseExports::get().getCloudLogConfig(device, &out)) << value;
    }
    home.setSetting("cloud_log_enabled", "true");
    EXPECT_TRUE(BaseExports::get().getCloudLogConfig(device, nullptr));
}

TEST(LxbaseSwitches, ServerAddressIsReadAtEveryCall) {
    lxtest::SuiteHome home;
    lxsuite::IEnvConfig* env = BaseExports::get().envConfigInstance();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env, BaseExports::get().envConfigInstance());
    EXPECT_EQ(env->serverBaseAddress(), nullptr);
    home.setSetting("server_base_address", "https://server.example");
    EXPECT_STREQ(env->serverBaseAddress(), "https://server.example");
    home.setSetting("server_base_address", "http://127.0.0.1:8080");
    EXPECT_STREQ(env->serverBaseAddress(), "http://127.0.0.1:8080");
    home.writeFile("Config/settings.json", "{broken");
    EXPECT_EQ(env->serverBaseAddress(), nullptr);
}

}  // namespace
