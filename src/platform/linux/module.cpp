/*
 * Connects module names to the dynamic loader. moduleFileName turns a name into a library file
 * name, findLoadedModule looks that file up among the objects already loaded, and findExport
 * resolves symbols from the handle. The unload count and the folder lookup query the loader
 * independently of these. Failure comes back as an empty string, null or 0.
 */
#include "platform/module.h"
#include "platform/text.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstddef>
#include <cstdlib>

namespace lxappaware::platform {

namespace {

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && asciiLowerCase(text.substr(text.size() - suffix.size())) == suffix;
}

}  // namespace

std::string moduleFileName(std::string_view suiteName) {
    // dlopen takes a name with a slash as a path, so names with separators or ".." are refused
    // here.
    if (suiteName.find_first_of("/\\") != std::string_view::npos || suiteName.find("..") != std::string_view::npos)
        return {};
    std::string_view stem = suiteName;
    // "Foo.DLL" becomes "libFoo.so": the extension matches in any case, the stem keeps its own. A
    // bare ".dll" leaves nothing and is refused.
    if (endsWithNoCase(stem, ".dll")) stem.remove_suffix(4);
    if (stem.empty()) return {};
    std::string file = "lib";
    file.append(stem);
    file.append(".so");
    return file;
}

ModuleHandle findLoadedModule(std::string_view suiteName) {
    const std::string file = moduleFileName(suiteName);
    if (file.empty()) return nullptr;
    // RTLD_NOLOAD makes this a pure lookup: a module that is not loaded yields null instead of
    // being loaded.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The lookup took a reference of its own; the first loader keeps the
    // module loaded, so the handle stays valid after giving it back.
    if (handle) dlclose(handle);
    return handle;
}

void* findExport(ModuleHandle module, const char* symbol) {
    if (!module || !symbol) return nullptr;
    return dlsym(module, symbol);
}

uint64_t moduleUnloadCount() {
    uint64_t unloads = 0;
    // The loader's counters come with every object; the first one will do.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* out) {
            // The loader passes the size of its own structure; if that ends before dlpi_subs, the
            // count stays 0.
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<uint64_t*>(out) = info->dlpi_subs;
            return 1;
        },
        &unloads);
    return unloads;
}

std::string moduleFolderOf(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::string file = info.dli_fname;
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved)) file = resolved;
    const auto slash = file.rfind('/');
    if (slash == std::string::npos) return {};
    // For "/x.so" the cut would leave an empty string, which callers get for failure.
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

}  // namespace lxappaware::platform
