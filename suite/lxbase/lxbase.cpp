// Exports of the base library (contracts in lxsuite/base.h).
#include <lxsuite/base.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "blob_object.h"
#include "crypto.h"
#include "directories.h"
#include "env_config.h"
#include "file_bytes.h"
#include "log_batch.h"
#include "log_file.h"
#include "module_file.h"
#include "random_uuid.h"
#include "security_seed.h"
#include "settings_file.h"
#include "suite_home.h"
#include "text_object.h"
#include "thread_http_objects.h"
#include "wide_text.h"

using namespace lxsuite;

namespace {
// A log text beyond this is cut; it protects the file from a runaway caller.
constexpr size_t kMaxLogText = 1024 * 1024;
// Sealed files are small configuration files.
constexpr size_t kMaxSealedFile = 64 * 1024 * 1024;

std::string_view orEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::string ownFolder() {
    static const std::string folder = moduleFolderOf(reinterpret_cast<const void*>(&ownFolder));
    return folder;
}

int32_t loadStatusOf(ModuleCheck check) {
    switch (check) {
        case ModuleCheck::Ok:
            return kLoadOk;
        case ModuleCheck::NotFound:
            return kLoadNotFound;
        case ModuleCheck::Unsafe:
            return kLoadVerificationFailed;
        case ModuleCheck::Failed:
            break;
    }
    return kLoadFailed;
}
}  // namespace

LXSUITE_EXPORT void writeLog(int32_t level, const char* sourceFile, int32_t line, const char* function,
                             const char* text, size_t length) {
    try {
        // Asked once a line: the settings and the log follow the home.
        const std::string home = suiteHome();
        if (!base::levelIsLogged(level, home)) {
            return;
        }
        std::string_view body =
            text ? std::string_view(text, length < kMaxLogText ? length : kMaxLogText) : std::string_view();
        base::LogBatch::instance().write(
            level, base::formatLogLine(level, orEmpty(sourceFile), line, orEmpty(function), body), home);
    } catch (...) {
        // Logging must never take its caller down.
    }
}

LXSUITE_EXPORT void BeginLogBatch() {
    try {
        base::LogBatch::instance().begin();
    } catch (...) {}
}

LXSUITE_EXPORT void EndLogBatch() {
    try {
        base::LogBatch::instance().end();
    } catch (...) {}
}

LXSUITE_EXPORT void* loadLXLibrary(const char16_t* name, const char16_t* directory, int32_t /*option*/,
                                   int32_t* status) {
    try {
        std::string folder = resolveModuleDirectory(ownFolder(), utf16ToUtf8(wideView(directory)));
        ModuleLoad load = loadVerifiedModule(folder, utf16ToUtf8(wideView(name)));
        if (status) {
            *status = loadStatusOf(load.check);
        }
        if (!load.handle && load.check != ModuleCheck::NotFound) {
            std::string text = "loadLXLibrary " + load.error;
            writeLog(4, "suite/lxbase", __LINE__, "loadLXLibrary", text.c_str(), text.size());
        }
        return load.handle;
    } catch (...) {
        if (status) {
            *status = kLoadFailed;
        }
        return nullptr;
    }
}

LXSUITE_EXPORT const char* getSecuritySeed() {
    try {
        return base::currentSecuritySeed();
    } catch (...) {
        return nullptr;
    }
}

LXSUITE_EXPORT bool homeDirectory(int32_t kind, char16_t* buffer, int32_t capacity) {
    if (kind != 1 || !buffer || capacity <= 0) {
        return false;
    }
    try {
        std::u16string home = utf8ToUtf16(suiteHome());
        if (home.size() + 1 > static_cast<size_t>(capacity)) {
            return false;
        }
        std::memcpy(buffer, home.c_str(), (home.size() + 1) * sizeof(char16_t));
        return true;
    } catch (...) {
        return false;
    }
}

LXSUITE_EXPORT void createDirectories(const char16_t* path) {
    try {
        lxsuite::createDirectories(utf16ToUtf8(wideView(path)));
    } catch (...) {}
}

LXSUITE_EXPORT IText* generateUuid() {
    try {
        std::optional<std::string> uuid = base::randomUuid();
        return uuid ? new base::TextObject(std::move(*uuid)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// 0 on success; 1 bad arguments, 2 no seed, 3 unreadable file, 4 not a file
// of this seed (foreign or altered).
LXSUITE_EXPORT int32_t DecryptNonPE(const char* path, IBlob** out) {
    if (!path || !out) {
        return 1;
    }
    *out = nullptr;
    try {
        std::optional<std::string> seed = readSuiteSeed();
        if (!seed) {
            return 2;
        }
        std::string error;
        std::optional<std::string> sealed = readFileBytes(path, kMaxSealedFile, error);
        if (!sealed) {
            return 3;
        }
        std::optional<std::string> plain = decryptWithSeed(*sealed, *seed);
        if (!plain) {
            return 4;
        }
        *out = new base::BlobObject(std::move(*plain));
        return 0;
    } catch (...) {
        return 1;
    }
}

LXSUITE_EXPORT bool GetCloudLogConfig(const std::string& /*deviceId*/, int32_t* out) {
    try {
        bool enabled = readSetting("cloud_log_enabled") == std::optional<std::string>("true");
        if (out) {
            *out = enabled ? 1 : 0;
        }
        return enabled;
    } catch (...) {
        return false;
    }
}

LXSUITE_EXPORT IEnvConfig* envConfigInstance() {
    try {
        return &base::EnvConfig::instance();
    } catch (...) {
        return nullptr;
    }
}

LXSUITE_EXPORT IHttpHeaders* newRequestHeader() {
    try {
        return base::ThreadHttpObjects::current().newHeaders();
    } catch (...) {
        return nullptr;
    }
}

LXSUITE_EXPORT IHttpRequest* newRequest(IHttpHeaders* headers, const char* body, int64_t length) {
    try {
        return base::ThreadHttpObjects::current().newRequest(headers, body, length);
    } catch (...) {
        return nullptr;
    }
}

LXSUITE_EXPORT IHttpResponse* doHttp(int32_t method, const char* url, IHttpRequest* request) {
    try {
        return base::ThreadHttpObjects::current().exchange(method, url, request);
    } catch (...) {
        return nullptr;
    }
}

// Not part of the base interface: the host says what an upload it asked for
// on this thread gave. Returns the number of exchanges this thread made; the
// last one's result code, HTTP status and, when it failed, what the result
// code means (cut to `capacity`, NUL-terminated).
LXSUITE_EXPORT int64_t threadHttpOutcome(int32_t* resultCode, int32_t* httpStatus, char* reason, int32_t capacity) {
    try {
        const base::ThreadHttpObjects& objects = base::ThreadHttpObjects::current();
        base::HttpResponse* last = objects.lastResponse();
        if (resultCode) *resultCode = last ? last->resultCode() : -1;
        if (httpStatus) *httpStatus = last ? last->httpStatus() : -1;
        if (reason && capacity > 0) {
            const std::string text = last && last->resultCode() != 0 ? base::httpFailureText(last->resultCode()) : "";
            const size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
            std::memcpy(reason, text.data(), length);
            reason[length] = '\0';
        }
        return objects.exchangeCount();
    } catch (...) {
        return -1;
    }
}
