// Query interface of the application-awareness plug-in (liblxappaware.so).
//
// A client resolves openQuerySession or openQuerySessionEx by name and calls
// it with the account identifier (the bound user's name). Everything it gets
// back is reference-counted and lives inside the plug-in: a client never
// deletes an object, it only calls addRef and release.
//
// The order of the virtual operations of every interface here is the binary
// contract with separately built modules: append, never reorder. Interfaces
// have no virtual destructor (it would take a slot).
//
// Ownership: sessions, arrays and the record of getAppUsageTime come back
// "floating" (nobody holds them yet). Either call release() once when done,
// or addRef() once and release() later; LX::RefPtr::adopt does the latter.
// Items returned by getItem are borrowed from their array; addRef one to
// keep it beyond the array's life. Arrays and records stay valid after
// their session is gone.
#pragma once
#include <cstdint>
#include <utility>
#include <lxsuite/catalog.h>
#include <lxsuite/refobject.h>

namespace LX {

class RefBase {
public:
    virtual void addRef() = 0;  // slot 0
    // 1 when this call destroyed the object, else the count before it.
    virtual int32_t release() = 0;  // slot 1
protected:
    ~RefBase() = default;
};

// One-pointer handle holding one reference to T (anything with addRef and
// release in slots 0 and 1). Empty handles do nothing.
template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    // Takes a new reference to `object` (may be null). For a floating object
    // this is its first holder.
    explicit RefPtr(T* object) noexcept : object_(object) {
        if (object_) object_->addRef();
    }
    // Takes over a floating result of the query interface.
    static RefPtr adopt(T* object) noexcept { return RefPtr(object); }

    RefPtr(const RefPtr& other) noexcept : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset() noexcept {
        if (T* old = std::exchange(object_, nullptr)) old->release();
    }
    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace LX

namespace lxappaware {

// Records. Text getters return the record's own NUL-terminated UTF-8 copy,
// the same pointer for the life of the record. Times are milliseconds since
// 1970-01-01 UTC.

class ProcRunData : public LX::RefBase {
public:
    virtual const char* getAppId() = 0;   // slot 2
    virtual int64_t getCreateTime() = 0;  // slot 3
    virtual int64_t getEndTime() = 0;     // slot 4
    virtual bool getFlag() = 0;           // slot 5 (false for stored runs)
protected:
    ~ProcRunData() = default;
};

class AppDiagnostic : public LX::RefBase {
public:
    virtual const char* getAppId() = 0;      // slot 2
    virtual int64_t getTimestamp() = 0;      // slot 3
    virtual int32_t getCpu() = 0;            // slot 4
    virtual int64_t getMemory() = 0;         // slot 5
    virtual int64_t getIo() = 0;             // slot 6
    virtual int32_t getExceptionType() = 0;  // slot 7
protected:
    ~AppDiagnostic() = default;
};

class AppException : public LX::RefBase {
public:
    virtual const char* getAppId() = 0;        // slot 2
    virtual const char* getDisplayIcon() = 0;  // slot 3
    virtual const char* getDisplayName() = 0;  // slot 4
    virtual int32_t getExceptionCount() = 0;   // slot 5
protected:
    ~AppException() = default;
};

class AppUsageTime : public LX::RefBase {
public:
    virtual const char* getAppId() = 0;        // slot 2
    virtual const char* getDisplayIcon() = 0;  // slot 3
    virtual const char* getDisplayName() = 0;  // slot 4
    // Low 32 bits of the summed usage, in the unit the history stores.
    virtual int32_t getDuration() = 0;  // slot 5
    // The catalogue's application, empty when the catalogue does not know it.
    virtual LX::RefPtr<lxsuite::IApplication> getApp() = 0;  // slot 6
    virtual int64_t getDiskUsage() = 0;                      // slot 7 (bytes; 0 unless measured)
    virtual int64_t getUpdateTime() = 0;                     // slot 8 (install folder creation; 0 unknown)
protected:
    ~AppUsageTime() = default;
};

class SystemException : public LX::RefBase {
public:
    virtual int32_t getExceptionType() = 0;   // slot 2 (1, 2 or 3)
    virtual int32_t getExceptionCount() = 0;  // slot 3
protected:
    ~SystemException() = default;
};

class SystemScore : public LX::RefBase {
public:
    virtual int64_t getTimestamp() = 0;  // slot 2
    virtual int32_t getWarn() = 0;       // slot 3
    virtual int32_t getScore() = 0;      // slot 4
protected:
    ~SystemScore() = default;
};

// Arrays. getItem gives null for an index at or beyond getCount(); the item
// is borrowed (no reference added).

class ProcRunDataArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                    // slot 2
    virtual ProcRunData* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~ProcRunDataArray() = default;
};

class AppDiagnosticArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                      // slot 2
    virtual AppDiagnostic* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~AppDiagnosticArray() = default;
};

class AppExceptionArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                     // slot 2
    virtual AppException* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~AppExceptionArray() = default;
};

class AppUsageTimeArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                     // slot 2
    virtual AppUsageTime* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~AppUsageTimeArray() = default;
};

class SystemExceptionArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                        // slot 2
    virtual SystemException* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~SystemExceptionArray() = default;
};

class SystemScoreArray : public LX::RefBase {
public:
    virtual int32_t getCount() = 0;                    // slot 2
    virtual SystemScore* getItem(uint32_t index) = 0;  // slot 3
protected:
    ~SystemScoreArray() = default;
};

// Sessions. Results are never null. Day windows start at now - days * 24 h.
// Ranges are [start, start + span) unless said otherwise. Storage failures
// are thrown as std::system_error ("SQLite error" category).

class Performance : public LX::RefBase {
public:
    // Scores stamped at or after `since`, in stored order.
    virtual SystemScoreArray* getSystemScores(int64_t since) = 0;  // slot 2
    // Application exceptions in the last `days` days.
    virtual int32_t getAppExceptionCount(int32_t days) = 0;  // slot 3
    // Three items (types 1, 2, 3) of system exception counts; empty when the
    // history cannot be opened.
    virtual SystemExceptionArray* getSystemExceptions(int32_t days) = 0;  // slot 4
    // The 7 catalogued applications with most usage, largest first; equal
    // sums in identifier order.
    virtual AppUsageTimeArray* getTopAppUsageTimes(int32_t days) = 0;  // slot 5
    // Every catalogued application with usage since `since`, largest first.
    virtual AppUsageTimeArray* getAppUsageTimes(int64_t since) = 0;  // slot 6
    // The 4 catalogued applications with most exceptions, largest first.
    virtual AppExceptionArray* getTopAppExceptions(int32_t days) = 0;  // slot 7
protected:
    ~Performance() = default;
};

class PerformanceEx : public Performance {
public:
    virtual SystemScoreArray* getSystemScoresInRange(int64_t start, int64_t span) = 0;  // slot 8
    // Exceptions of one application of one stored type.
    virtual int32_t getAppExceptionTypeCount(const char* appId, int32_t exceptionType, int64_t start,
                                             int64_t span) = 0;                    // slot 9
    virtual int32_t getAppExceptionCountInRange(int64_t start, int64_t span) = 0;  // slot 10
    virtual SystemExceptionArray* getSystemExceptionsInRange(int64_t start,
                                                             int64_t span) = 0;  // slot 11
    // Total usage of one application over the whole history, with its disk
    // usage and install time when the catalogue knows it (display fields are
    // empty otherwise).
    virtual AppUsageTime* getAppUsageTime(const char* appId) = 0;  // slot 12
    // Stored samples in the closed range [start, start + span].
    virtual AppDiagnosticArray* getAppDiagnostics(const char* appId, int64_t start,
                                                  int64_t span) = 0;  // slot 13
    // Runs overlapping the range: created at or before its end, ended at or
    // after its start.
    virtual ProcRunDataArray* getProcRunData(const char* appId, int64_t start,
                                             int64_t span) = 0;  // slot 14
protected:
    ~PerformanceEx() = default;
};

}  // namespace lxappaware

// Exported by liblxappaware.so. A new floating session for the account; a
// null identifier gives a session whose every result is empty.
LXSUITE_EXPORT lxappaware::Performance* openQuerySession(const char* accountId);
LXSUITE_EXPORT lxappaware::PerformanceEx* openQuerySessionEx(const char* accountId);

namespace lxappaware {
using OpenQuerySessionFn = Performance* (*)(const char* accountId);
using OpenQuerySessionExFn = PerformanceEx* (*)(const char* accountId);
}  // namespace lxappaware
