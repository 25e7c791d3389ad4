// Reference-counted host objects: slot 0 adds a reference, slot 1 drops one.
// The slot order of every interface in this folder is the contract between
// separately built modules; append, never reorder. Interfaces have no virtual
// destructor (it would take slots); objects die through release().
#pragma once
#include <cstdint>

namespace lxsuite {

class IRefObject {
public:
    virtual void addRef() = 0;      // slot 0
    virtual int32_t release() = 0;  // slot 1
protected:
    ~IRefObject() = default;
};

// Exported-symbol marker for the C entry points of every module: the only
// symbols a module shows, whatever the compiler hides by default.
#if defined(_WIN32)
#define LXSUITE_EXPORT extern "C" __declspec(dllexport)
#else
#define LXSUITE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

}  // namespace lxsuite
