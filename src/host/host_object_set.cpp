#include "host/host_object_set.h"

#include <new>
#include "platform/text.h"

namespace lxappaware::host {

namespace {

// The new object of `classId`, with the reference the factory gave us.
template <class T>
RefHandle<T> createObject(std::string_view module, const lxsuite::ClassId& classId) {
    auto create = reinterpret_cast<lxsuite::CreateVOKObjectFn>(
        platform::findExport(platform::findLoadedModule(module), "CreateVOKObject"));
    if (!create) return {};
    void* object = nullptr;
    create(classId, &object);
    return RefHandle<T>::takeOver(static_cast<T*>(object));
}

}  // namespace

HostObjectSet& HostObjectSet::instance() {
    // Never destroyed: its objects belong to modules that outlive static
    // destruction order.
    static HostObjectSet* set = new HostObjectSet();
    return *set;
}

void HostObjectSet::refill() {
    if (!guard_) guard_ = createObject<lxsuite::IVOKObject>("lxguard.dll", lxsuite::kGuardObjectId);
    if (loader_ && second_ && third_ && fourth_) return;
    loader_ = {};
    second_ = {};
    third_ = {};
    fourth_ = {};
    loader_ = createObject<lxsuite::IModuleLoader>("VOKBase.dll", lxsuite::kModuleLoaderId);
    second_ = createObject<lxsuite::IVOKObject>("VOKBase.dll", lxsuite::kVOKObject2Id);
    third_ = createObject<lxsuite::IVOKObject>("VOKBase.dll", lxsuite::kVOKObject3Id);
    fourth_ = createObject<lxsuite::IVOKObject>("VOKBase.dll", lxsuite::kVOKObject4Id);
}

RefHandle<lxsuite::IModuleLoader> HostObjectSet::moduleLoader() {
    std::lock_guard lock(mutex_);
    refill();
    return loader_;
}

platform::ModuleHandle HostObjectSet::loadModule(std::string_view suiteName) {
    // Our own reference keeps the loader alive should another thread refill.
    const auto loader = moduleLoader();
    if (!loader) return nullptr;
    const std::u16string name = platform::utf8ToUtf16(suiteName);
    return loader->loadModule(name.c_str());
}

}  // namespace lxappaware::host
