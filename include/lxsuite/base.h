// Base library (module lxbase) and the factory modules VOKBase, lxguard and
// "module.base": the exports and the objects they hand out. Wide texts are
// NUL-terminated UTF-16.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <lxsuite/refobject.h>

namespace lxsuite {

// Text object of generateUuid. It starts with no reference: the caller adds
// one, reads, and releases once, which destroys it.
class IText : public IRefObject {
public:
    virtual const char* chars() = 0;  // slot 2
    virtual int32_t length() = 0;     // slot 3: bytes, without NUL
protected:
    ~IText() = default;
};

// Plain bytes of DecryptNonPE. It starts with one reference owned by the
// caller, who releases it once (no addRef first).
class IBlob : public IRefObject {
public:
    virtual int32_t size(uint64_t* out) = 0;                      // slot 2: 0 = success
    virtual int32_t read(void* buffer, uint64_t* inOutSize) = 0;  // slot 3: 0 = success
protected:
    ~IBlob() = default;
};

// Environment object of envConfigInstance; owned by the library.
class IEnvConfig {
public:
    virtual const char* serverBaseAddress() = 0;  // slot 0: null when not set
protected:
    ~IEnvConfig() = default;
};

// HTTP objects: the library owns and frees them, the caller releases nothing.
// They belong to the thread that made them:
// - a header set is taken over by the one newRequest it is passed to and
//   then lives as long as that request (null headers: a request without);
// - a request lives until it is sent, then as long as its response (it may
//   be sent again while it lives);
// - a response, with its request and header set, lives until the same
//   thread's next doHttp or the end of the thread.
// Unsent header sets and requests also go at the end of the thread; beyond
// 16 unsent ones of a kind, the oldest is freed. newRequest gives null for a
// header set that is not an unsent one of the calling thread; doHttp gives a
// failed response for a request that is not the calling thread's.
// Header names and values holding CR or LF are dropped. Method kHttpPost
// sends the body, kHttpGet none; TLS is always verified, redirects are not
// followed. resultCode is the libcurl code, httpStatus 0 without an answer.
class IHttpHeaders {
public:
    virtual int32_t count() = 0;                                // slot 0
    virtual const char* name(int32_t index) = 0;                // slot 1
    virtual void add(const char* name, const char* value) = 0;  // slot 2
protected:
    ~IHttpHeaders() = default;
};

class IHttpRequest {
public:
    virtual IHttpHeaders* headers() = 0;  // slot 0
    virtual const char* body() = 0;       // slot 1
    virtual int64_t bodyLength() = 0;     // slot 2
protected:
    ~IHttpRequest() = default;
};

class IHttpResponse {
public:
    virtual const char* body() = 0;    // slot 0
    virtual int64_t bodyLength() = 0;  // slot 1
    virtual const char* url() = 0;     // slot 2
    virtual int32_t resultCode() = 0;  // slot 3: 0 = the exchange completed
    virtual int32_t httpStatus() = 0;  // slot 4
protected:
    ~IHttpResponse() = default;
};

// Status values of loadLXLibrary.
enum LoadStatus : int32_t {
    kLoadOk = 0,
    kLoadNotFound = 1,
    kLoadFailed = 2,
    kLoadVerificationFailed = 3,  // someone else could have changed the file
};

// Export signatures.
using WriteLogFn = void (*)(int32_t level, const char* sourceFile, int32_t line, const char* function, const char* text,
                            size_t length);
using LoadLXLibraryFn = void* (*)(const char16_t* name, const char16_t* directory, int32_t option, int32_t* status);
using GetSecuritySeedFn = const char* (*)();
using HomeDirectoryFn = bool (*)(int32_t kind, char16_t* buffer, int32_t capacity);
using CreateDirectoriesFn = void (*)(const char16_t* path);
using GenerateUuidFn = IText* (*)();
using DecryptNonPEFn = int32_t (*)(const char* path, IBlob** out);
using GetCloudLogConfigFn = bool (*)(const std::string& deviceId, int32_t* out);
using EnvConfigInstanceFn = IEnvConfig* (*)();
using NewRequestHeaderFn = IHttpHeaders* (*)();
using NewRequestFn = IHttpRequest* (*)(IHttpHeaders* headers, const char* body, int64_t length);
using DoHttpFn = IHttpResponse* (*)(int32_t method, const char* url, IHttpRequest* request);
// Between BeginLogBatch and EndLogBatch (pairs may nest; the count is the
// process's, whichever thread calls), writeLog holds the lines of every
// thread, in call order, and writes them a batch at a time: when they reach
// 8 KiB, together with a line of level 4 or above (never held back), before
// a line of another suite home (to their own home's log), at the outermost
// end and at the end of the process. Without a batch a line is written at
// once. A caller must not rely on them being exported.
using BeginLogBatchFn = void (*)();
using EndLogBatchFn = void (*)();

// Method codes of doHttp.
constexpr int32_t kHttpGet = 1;
constexpr int32_t kHttpPost = 2;

// Class identifiers of CreateVOKObject.
struct ClassId {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    bool operator==(const ClassId&) const = default;
};

using CreateVOKObjectFn = int32_t (*)(const ClassId& classId, void** out);

// {62C4D866-AC50-4A39-B2EC-CA50E5AC94CD}: loads a module of the suite.
class IModuleLoader : public IRefObject {
public:
    virtual const char* moduleDirectory() = 0;           // slot 2
    virtual void* loadModule(const char16_t* name) = 0;  // slot 3: module handle or null
protected:
    ~IModuleLoader() = default;
};

// {0DC96F71-3DB7-4EBE-91DB-8A49941C0F3B} of "module.base": SHA-256 digest as
// lower-case hex into a wide buffer of at least 65 characters.
class IFingerprint : public IRefObject {
public:
    virtual int32_t algorithm() = 0;     // slot 2
    virtual int32_t outputLength() = 0;  // slot 3
    virtual int32_t digest(const void* input, int32_t length, int32_t mode, int32_t flags, char16_t* output,
                           int32_t capacity) = 0;  // slot 4: <0 failure
protected:
    ~IFingerprint() = default;
};

// Any other object the factories make: reference counting only.
class IVOKObject : public IRefObject {
protected:
    ~IVOKObject() = default;
};

inline constexpr ClassId kGuardObjectId{0x427FB576, 0xCFB6, 0x4786, {0x94, 0x0D, 0xE1, 0xD0, 0x0E, 0x55, 0x21, 0xBA}};
inline constexpr ClassId kModuleLoaderId{0x62C4D866, 0xAC50, 0x4A39, {0xB2, 0xEC, 0xCA, 0x50, 0xE5, 0xAC, 0x94, 0xCD}};
inline constexpr ClassId kVOKObject2Id{0xDCBDC082, 0x7349, 0x4FB8, {0x88, 0x50, 0x35, 0x04, 0xCB, 0x47, 0x7C, 0x72}};
inline constexpr ClassId kVOKObject3Id{0x52203844, 0x735C, 0x447B, {0xAC, 0xBC, 0x73, 0x45, 0x63, 0x37, 0x67, 0x2C}};
inline constexpr ClassId kVOKObject4Id{0xFC588690, 0x8589, 0x4EDA, {0xBB, 0xB4, 0x2E, 0x41, 0x96, 0x4C, 0xB5, 0x80}};
inline constexpr ClassId kFingerprintId{0x0DC96F71, 0x3DB7, 0x4EBE, {0x91, 0xDB, 0x8A, 0x49, 0x94, 0x1C, 0x0F, 0x3B}};

}  // namespace lxsuite
