// The exports of the base library of this build, resolved once per test
// process (the library itself is loaded from the build's module folder).
#pragma once
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include <lxsuite/base.h>

#include "suite_fixture.h"

namespace lxtest {

inline void* buildModule(const std::string& file) {
    void* handle = dlopen((buildModuleDir() + "/" + file).c_str(), RTLD_NOW);
    if (!handle) {
        throw std::runtime_error("cannot load " + file + ": " + dlerror());
    }
    return handle;
}

template <class Fn>
Fn exportOf(void* module, const char* name) {
    void* symbol = dlsym(module, name);
    if (!symbol) {
        throw std::runtime_error(std::string("missing export ") + name);
    }
    return reinterpret_cast<Fn>(symbol);
}

struct BaseExports {
    void* module = buildModule("liblxbase.so");
    lxsuite::WriteLogFn writeLog = exportOf<lxsuite::WriteLogFn>(module, "writeLog");
    lxsuite::LoadLXLibraryFn loadLXLibrary = exportOf<lxsuite::LoadLXLibraryFn>(module, "loadLXLibrary");
    lxsuite::GetSecuritySeedFn getSecuritySeed = exportOf<lxsuite::GetSecuritySeedFn>(module, "getSecuritySeed");
    lxsuite::HomeDirectoryFn homeDirectory = exportOf<lxsuite::HomeDirectoryFn>(module, "homeDirectory");
    lxsuite::CreateDirectoriesFn createDirectories =
        exportOf<lxsuite::CreateDirectoriesFn>(module, "createDirectories");
    lxsuite::GenerateUuidFn generateUuid = exportOf<lxsuite::GenerateUuidFn>(module, "generateUuid");
    lxsuite::DecryptNonPEFn decryptNonPE = exportOf<lxsuite::DecryptNonPEFn>(module, "DecryptNonPE");
    lxsuite::GetCloudLogConfigFn getCloudLogConfig =
        exportOf<lxsuite::GetCloudLogConfigFn>(module, "GetCloudLogConfig");
    lxsuite::EnvConfigInstanceFn envConfigInstance =
        exportOf<lxsuite::EnvConfigInstanceFn>(module, "envConfigInstance");
    lxsuite::NewRequestHeaderFn newRequestHeader = exportOf<lxsuite::NewRequestHeaderFn>(module, "newRequestHeader");
    lxsuite::NewRequestFn newRequest = exportOf<lxsuite::NewRequestFn>(module, "newRequest");
    lxsuite::DoHttpFn doHttp = exportOf<lxsuite::DoHttpFn>(module, "doHttp");
    lxsuite::BeginLogBatchFn beginLogBatch = exportOf<lxsuite::BeginLogBatchFn>(module, "BeginLogBatch");
    lxsuite::EndLogBatchFn endLogBatch = exportOf<lxsuite::EndLogBatchFn>(module, "EndLogBatch");

    static const BaseExports& get() {
        static const BaseExports exports;
        return exports;
    }
};

}  // namespace lxtest
