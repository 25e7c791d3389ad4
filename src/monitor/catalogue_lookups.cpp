#include "monitor/catalogue_lookups.h"

namespace lxappaware {

CatalogueLookups::CatalogueLookups(lxsuite::ILocalAppCenter* catalogue, host::HostServices& services)
    : catalogue_(catalogue) {
    if (!catalogue_) return;
    auto begin = reinterpret_cast<lxsuite::BeginLookupBatchFn>(services.hostExport("lxcatalog.dll", "BeginLookupBatch"));
    auto end = reinterpret_cast<lxsuite::EndLookupBatchFn>(services.hostExport("lxcatalog.dll", "EndLookupBatch"));
    if (!begin || !end) return;
    begin();
    endBatch_ = end;
}

CatalogueLookups::~CatalogueLookups() {
    // The references go before the batch ends, as they were taken within it.
    found_.clear();
    if (endBatch_) endBatch_();
}

lxsuite::IApplication* CatalogueLookups::find(const std::string& path) {
    if (!catalogue_) return nullptr;
    const auto known = found_.find(path);
    if (known != found_.end()) return known->second.get();
    host::RefHandle<lxsuite::IApplication> record(catalogue_->findByPath(path.c_str()));
    lxsuite::IApplication* app = record.get();
    found_.emplace(path, std::move(record));
    return app;
}

}  // namespace lxappaware
