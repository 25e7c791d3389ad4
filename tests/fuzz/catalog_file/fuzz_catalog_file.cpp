// Config/catalog.json as the catalogue module and the tool read it: every
// entry read has an identifier and only absolute executables, and what was
// read survives writing it out and reading it back.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalog_file.h"

using lxsuite::catalog::CatalogEntry;

namespace {

bool same(const CatalogEntry& a, const CatalogEntry& b) {
    return a.id == b.id && a.displayName == b.displayName && a.displayIcon == b.displayIcon &&
           a.publisher == b.publisher && a.installLocation == b.installLocation && a.version == b.version &&
           a.dataFolders == b.dataFolders && a.executables == b.executables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<CatalogEntry> entries = lxsuite::catalog::parseCatalog(text);
    for (const CatalogEntry& entry : entries) {
        if (entry.id.empty()) abort();
        for (const auto& executable : entry.executables)
            if (executable.empty() || executable[0] != '/') abort();
    }
    const std::vector<CatalogEntry> again = lxsuite::catalog::parseCatalog(lxsuite::catalog::catalogJson(entries));
    if (again.size() != entries.size()) abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (!same(entries[i], again[i])) abort();
    return 0;
}
