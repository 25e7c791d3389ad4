// Notification centre and settings store (module lxconfig).
// Exports: GetNotificationCenter, GetKV.
#pragma once
#include <cstdint>
#include <lxsuite/refobject.h>

namespace NC {

class INotification {
public:
    virtual int32_t id() = 0;        // slot 0
    virtual const void* data() = 0;  // slot 1
    virtual int32_t size() = 0;      // slot 2
protected:
    ~INotification() = default;
};

class Observer {
public:
    virtual void onNotify(INotification* notification) = 0;  // slot 0
protected:
    ~Observer() = default;
};

// Process-wide singleton, never released. After removeObserver returns, the
// observer is never called again, even by a post already under way.
class INotificationCenter {
public:
    virtual void addObserver(Observer* observer) = 0;                   // slot 0
    virtual int32_t observerCount() = 0;                                // slot 1
    virtual void post(int32_t id, const void* data, int32_t size) = 0;  // slot 2
    virtual void removeObserver(Observer* observer) = 0;                // slot 3
protected:
    ~INotificationCenter() = default;
};

using GetNotificationCenterFn = INotificationCenter* (*)();

}  // namespace NC

namespace lxsuite {

// Settings store; process-wide singleton, never released.
class IKeyValueStore {
public:
    // buffer null: *size receives the value's size including its NUL.
    // Otherwise copies at most *size bytes (NUL-terminated) and sets *size.
    virtual bool get(const char* key, char* buffer, uint32_t* size) = 0;  // slot 0
    virtual bool set(const char* key, const char* value) = 0;             // slot 1
    virtual bool remove(const char* key) = 0;                             // slot 2
protected:
    ~IKeyValueStore() = default;
};

using GetKVFn = IKeyValueStore* (*)();

}  // namespace lxsuite
