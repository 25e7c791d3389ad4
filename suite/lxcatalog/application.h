// A catalogued application handed to other modules. Reference-counted: it is
// created with one reference (the catalogue's) and deletes itself when the
// last one is released. Its texts never change, so they stay valid while a
// reference is held.
#pragma once
#include <string>
#include <lxsuite/catalog.h>
#include "catalog_entry.h"
#include "common/ref_counted.h"

namespace lxsuite::catalog {

class Application final : public RefCounted<Application, IApplication> {
public:
    explicit Application(CatalogEntry entry);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const char* appId() override;
    const char* version() override;
    const char16_t* displayIcon() override;
    const char* displayName() override;
    const char* publisher() override;
    const char* installLocation() override;
    int32_t executableCount() override;
    const char* executable(int32_t index) override;
    const char* uninstallString() override;
    int64_t installTime() override;
    int32_t dataFolderCount() override;
    const char* dataFolder(int32_t index) override;

    const CatalogEntry& entry() const { return entry_; }

private:
    friend class RefCounted<Application, IApplication>;
    ~Application() = default;

    const CatalogEntry entry_;
    const std::u16string displayIcon_;
};

}  // namespace lxsuite::catalog
