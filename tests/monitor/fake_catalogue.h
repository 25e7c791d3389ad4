// In-memory catalogue objects for attribution and exception tests.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <lxsuite/catalog.h>

namespace lxtest {

// A catalogue entry whose texts the test sets through public members. References are only counted:
// reaching 0 deletes nothing, since the owner is the catalogue or the test itself. That lets a
// test read refs after the last release.
class FakeApplication : public lxsuite::IApplication {
public:
    explicit FakeApplication(std::string id) : id_(std::move(id)) {}
    void addRef() override { ++refs; }
    int32_t release() override { return --refs; }
    const char* appId() override { return id_.c_str(); }
    const char* version() override { return ""; }
    // An unset icon is reported as null and not as an empty string, which gives callers the
    // missing-value case to handle.
    const char16_t* displayIcon() override { return icon.empty() ? nullptr : icon.c_str(); }
    const char* displayName() override { return name.c_str(); }
    const char* publisher() override { return publisherText.c_str(); }
    const char* installLocation() override { return nullptr; }
    int32_t executableCount() override { return 0; }
    const char* executable(int32_t) override { return nullptr; }
    const char* uninstallString() override { return ""; }
    int64_t installTime() override { return 0; }
    int32_t dataFolderCount() override { return 0; }
    const char* dataFolder(int32_t) override { return nullptr; }

    int refs = 0;
    std::u16string icon;
    std::string name;
    std::string publisherText;

private:
    std::string id_;
};

// Owns its applications by path. Only findByPath finds anything; at and findById answer null
// whatever was added.
class FakeCatalogue : public lxsuite::ILocalAppCenter {
public:
    FakeApplication& add(const std::string& path, const std::string& id) {
        // The object lives on the heap, so the returned reference survives later additions of
        // other paths. Adding the same path again destroys the earlier object.
        auto& app = apps_[path];
        app = std::make_unique<FakeApplication>(id);
        return *app;
    }
    int32_t count() override { return static_cast<int32_t>(apps_.size()); }
    lxsuite::IApplication* at(int32_t) override { return nullptr; }
    // Exact match on the path. The count is not raised here, so refs shows only references taken
    // by the code under test.
    lxsuite::IApplication* findByPath(const char* path) override {
        auto found = apps_.find(path);
        return found == apps_.end() ? nullptr : found->second.get();
    }
    void reload() override {}
    lxsuite::IApplication* findById(const char*) override { return nullptr; }

private:
    std::map<std::string, std::unique_ptr<FakeApplication>> apps_;
};

}  // namespace lxtest
