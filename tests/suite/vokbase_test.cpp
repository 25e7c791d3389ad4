// The factory modules VOKBase, lxguard and "module.base".
#include <climits>
#include <cstdlib>

#include <gtest/gtest.h>

#include "lxbase_exports.h"

namespace {

using lxtest::buildModule;
using lxtest::exportOf;

lxsuite::CreateVOKObjectFn factoryOf(const char* file) {
    return exportOf<lxsuite::CreateVOKObjectFn>(buildModule(file), "CreateVOKObject");
}

constexpr lxsuite::ClassId kUnknownId{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(VokFactories, EachModuleMakesItsOwnObjectsOnly) {
    struct Case {
        const char* file;
        lxsuite::ClassId id;
        bool made;
    } cases[] = {
        {"libVOKBase.so", lxsuite::kModuleLoaderId, true},    {"libVOKBase.so", lxsuite::kVOKObject2Id, true},
        {"libVOKBase.so", lxsuite::kVOKObject3Id, true},      {"libVOKBase.so", lxsuite::kVOKObject4Id, true},
        {"libVOKBase.so", lxsuite::kGuardObjectId, false},    {"libVOKBase.so", kUnknownId, false},
        {"liblxguard.so", lxsuite::kGuardObjectId, true},     {"liblxguard.so", lxsuite::kModuleLoaderId, false},
        {"libmodule.base.so", lxsuite::kFingerprintId, true}, {"libmodule.base.so", kUnknownId, false},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        int32_t result = factoryOf(c.file)(c.id, &object);
        SCOPED_TRACE(c.file);
        if (c.made) {
            EXPECT_GE(result, 0);
            ASSERT_NE(object, nullptr);
            // Made with one reference for the caller.
            auto* counted = static_cast<lxsuite::IVOKObject*>(object);
            counted->addRef();
            EXPECT_EQ(counted->release(), 1);
            EXPECT_EQ(counted->release(), 0);
        } else {
            EXPECT_LT(result, 0);
            EXPECT_EQ(object, nullptr);
        }
    }
    EXPECT_LT(factoryOf("liblxguard.so")(lxsuite::kGuardObjectId, nullptr), 0);
}

std::u16string digestOf(const std::string& input, int32_t capacity = 516, int32_t* result = nullptr) {
    void* object = nullptr;
    factoryOf("libmodule.base.so")(lxsuite::kFingerprintId, &object);
    auto* fingerprint = static_cast<lxsuite::IFingerprint*>(object);
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    int32_t r = fingerprint->digest(input.data(), static_cast<int32_t>(input.size()), 1, 0, buffer.data(), capacity);
    fingerprint->release();
    if (result) {
        *result = r;
    }
    return r < 0 ? std::u16string() : std::u16string(buffer.c_str());
}

TEST(VokFingerprint, Sha256KnownVectors) {
    EXPECT_EQ(digestOf(""), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // UTF-16LE bytes of "ab", as lock names are made.
    EXPECT_EQ(digestOf(std::string("a\0b\0", 4)), u"8fb20ef63ced4145fc2e983ffe597d1dcff39154c3bf21f0fa9dde6a0c50fdc9");
}

TEST(VokFingerprint, RefusesBadArguments) {
    int32_t result = 0;
    digestOf("abc", 65, &result);
    EXPECT_GE(result, 0);
    digestOf("abc", 64, &result);  // no room for the NUL
    EXPECT_LT(result, 0);

    void* object = nullptr;
    factoryOf("libmodule.base.so")(lxsuite::kFingerprintId, &object);
    auto* fingerprint = static_cast<lxsuite::IFingerprint*>(object);
    char16_t out[516] = {};
    EXPECT_LT(fingerprint->digest("abc", 3, 1, 0, nullptr, 516), 0);
    EXPECT_LT(fingerprint->digest(nullptr, 3, 1, 0, out, 516), 0);
    EXPECT_LT(fingerprint->digest("abc", -1, 1, 0, out, 516), 0);
    EXPECT_LT(fingerprint->digest("abc", 3, 2, 0, out, 516), 0);
    EXPECT_GE(fingerprint->digest(nullptr, 0, 1, 0, out, 516), 0);
    EXPECT_EQ(fingerprint->outputLength(), 64);
    fingerprint->release();
}

TEST(VokModuleLoader, LoadsCheckedModulesFromItsFolder) {
    void* object = nullptr;
    ASSERT_GE(factoryOf("libVOKBase.so")(lxsuite::kModuleLoaderId, &object), 0);
    auto* loader = static_cast<lxsuite::IModuleLoader*>(object);

    char resolved[PATH_MAX];
    ASSERT_NE(realpath(lxtest::buildModuleDir().c_str(), resolved), nullptr);
    EXPECT_STREQ(loader->moduleDirectory(), resolved);

    void* base = loader->loadModule(u"module.base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, dlopen("libmodule.base.so", RTLD_NOW | RTLD_NOLOAD));
    EXPECT_NE(dlsym(base, "CreateVOKObject"), nullptr);
    EXPECT_NE(loader->loadModule(u"lxguard.dll"), nullptr);
    EXPECT_EQ(loader->loadModule(u"missing.dll"), nullptr);
    EXPECT_EQ(loader->loadModule(u"../lxsuite/lxguard.dll"), nullptr);
    EXPECT_EQ(loader->loadModule(nullptr), nullptr);
    EXPECT_EQ(loader->release(), 0);
}

}  // namespace
