// Software catalogue (module lxcatalog). Exports: GetLocalAppCenter,
// GetLocalAppCenterEx, and the optional BeginLookupBatch and EndLookupBatch.
// Wide texts are NUL-terminated UTF-16.
#pragma once
#include <cstdint>
#include <lxsuite/refobject.h>

namespace lxsuite {

// Reference-counted. Texts stay valid while the caller holds a reference.
class IApplication : public IRefObject {
public:
    virtual const char* appId() = 0;                    // slot 2
    virtual const char* version() = 0;                  // slot 3
    virtual const char16_t* displayIcon() = 0;          // slot 4
    virtual const char* displayName() = 0;              // slot 5 (UTF-8)
    virtual const char* publisher() = 0;                // slot 6
    virtual const char* installLocation() = 0;          // slot 7
    virtual int32_t executableCount() = 0;              // slot 8
    virtual const char* executable(int32_t index) = 0;  // slot 9
    virtual const char* uninstallString() = 0;          // slot 10
    virtual int64_t installTime() = 0;                  // slot 11
    virtual int32_t dataFolderCount() = 0;              // slot 12
    virtual const char* dataFolder(int32_t index) = 0;  // slot 13 (UTF-8)
protected:
    ~IApplication() = default;
};

// Process-wide singleton, never released. Lookups return a borrowed pointer
// (or null); a caller that keeps it takes a reference with addRef.
class ILocalAppCenter {
public:
    virtual int32_t count() = 0;                                 // slot 0
    virtual IApplication* at(int32_t index) = 0;                 // slot 1
    virtual IApplication* findByPath(const char* utf8Path) = 0;  // slot 2
    virtual void reload() = 0;                                   // slot 3
    virtual IApplication* findById(const char* appId) = 0;       // slot 4
protected:
    ~ILocalAppCenter() = default;
};

class ILocalAppCenterEx {
public:
    virtual IApplication* findById(const char* appId) = 0;  // slot 0
protected:
    ~ILocalAppCenterEx() = default;
};

using GetLocalAppCenterFn = ILocalAppCenter* (*)();
using GetLocalAppCenterExFn = ILocalAppCenterEx* (*)();
// Between BeginLookupBatch and EndLookupBatch (pairs may nest), lookups made
// on the calling thread use the catalogue as it was at the outermost begin:
// the file is checked once for the whole batch, not once per lookup. A
// caller must not rely on them being exported.
using BeginLookupBatchFn = void (*)();
using EndLookupBatchFn = void (*)();

}  // namespace lxsuite
