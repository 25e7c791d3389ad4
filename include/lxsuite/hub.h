// The tray host's plug-in interface.
#pragma once
#include <lxsuite/refobject.h>

namespace hub {

class IHubPlugin {
public:
    virtual bool Init(void* context) = 0;  // slot 0
    virtual void Uninit() = 0;             // slot 1
protected:
    ~IHubPlugin() = default;
};

// Signature of a plug-in factory export such as "CreateAppAwarePlugin".
using CreatePluginFn = IHubPlugin* (*)();

}  // namespace hub
