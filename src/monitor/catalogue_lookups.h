// One cycle's answers of the software catalogue by image path: a path is
// looked up once per cycle however many processes run it, and a path the
// catalogue does not know is not resolved again. While it lives, the
// catalogue is asked to check its file once (a lookup batch, where the
// catalogue offers one) and each application found keeps one reference.
// Used by one thread.
#pragma once
#include <string>
#include <unordered_map>
#include <lxsuite/catalog.h>
#include "host/host_services.h"
#include "host/ref_handle.h"

namespace lxappaware {

class CatalogueLookups {
public:
    // `catalogue` may be null (nothing is found); `services` must outlive it.
    CatalogueLookups(lxsuite::ILocalAppCenter* catalogue, host::HostServices& services);
    ~CatalogueLookups();
    CatalogueLookups(const CatalogueLookups&) = delete;
    CatalogueLookups& operator=(const CatalogueLookups&) = delete;

    lxsuite::ILocalAppCenter* catalogue() const { return catalogue_; }
    // The catalogue's application for `path`, or null; valid while this lives.
    lxsuite::IApplication* find(const std::string& path);

private:
    lxsuite::ILocalAppCenter* catalogue_;
    lxsuite::EndLookupBatchFn endBatch_ = nullptr;
    std::unordered_map<std::string, host::RefHandle<lxsuite::IApplication>> found_;
};

}  // namespace lxappaware
