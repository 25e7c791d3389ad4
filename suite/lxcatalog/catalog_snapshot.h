// One load of the catalogue file: the applications with the catalogue's own
// reference to each, indexed by executable path and by identifier. Immutable
// once built, so lookups need no lock.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>
#include "application.h"
#include "catalog_entry.h"

namespace lxsuite::catalog {

class CatalogSnapshot {
public:
    // The first application naming an identifier or an executable wins.
    // Executables are indexed as written and under their real path.
    explicit CatalogSnapshot(std::vector<CatalogEntry> entries);
    ~CatalogSnapshot();  // drops the catalogue's references
    CatalogSnapshot(const CatalogSnapshot&) = delete;
    CatalogSnapshot& operator=(const CatalogSnapshot&) = delete;

    int32_t count() const { return static_cast<int32_t>(apps_.size()); }
    Application* at(int32_t index) const;
    Application* findByPath(const std::string& path) const;  // exact bytes
    Application* findById(const std::string& id) const;

private:
    std::vector<Application*> apps_;
    std::unordered_map<std::string, Application*> byPath_;
    std::unordered_map<std::string, Application*> byId_;
};

}  // namespace lxsuite::catalog
