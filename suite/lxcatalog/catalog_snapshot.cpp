#include "catalog_snapshot.h"

#include "real_path.h"

namespace lxsuite::catalog {

CatalogSnapshot::CatalogSnapshot(std::vector<CatalogEntry> entries) {
    apps_.reserve(entries.size());
    for (auto& entry : entries) apps_.push_back(new Application(std::move(entry)));
    for (Application* app : apps_) {
        byId_.emplace(app->entry().id, app);
        for (const auto& path : app->entry().executables) byPath_.emplace(path, app);
    }
    // Processes report resolved image paths; a catalogue may name a link.
    for (Application* app : apps_) {
        for (const auto& path : app->entry().executables) {
            std::string real = realPath(path);
            if (!real.empty() && real != path) byPath_.emplace(real, app);
        }
    }
}

CatalogSnapshot::~CatalogSnapshot() {
    for (Application* app : apps_) app->release();
}

Application* CatalogSnapshot::at(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= apps_.size()) return nullptr;
    return apps_[static_cast<size_t>(index)];
}

Application* CatalogSnapshot::findByPath(const std::string& path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second;
}

Application* CatalogSnapshot::findById(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

}  // namespace lxsuite::catalog
