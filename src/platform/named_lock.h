// A lock known by name to every process of the machine, as the suite's
// "Global\..." lock names are: it serialises every thread of every process
// that locks the same name, is recursive for the thread that holds it, and is
// freed at once when the holding process dies. What stands behind a name is
// each system's affair (on Linux a lock file, see linux/named_lock.cpp).
#pragma once
#include <memory>
#include <string>
#include "platform/system_error.h"

namespace lxappaware::platform {

class NamedLock {
public:
    // `privateFolder` is a folder of this process's user that no other user
    // controls (empty when there is none); a system whose named locks are
    // files keeps them there. Nothing another user could hold or swap is
    // used, so that no one else can block the lock; when the lock cannot be
    // had machine-wide the object still serialises the threads of this
    // process, and error() tells why.
    NamedLock(const std::string& name, const std::string& privateFolder);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    bool crossProcess() const;  // the lock reaches other processes
    SystemError error() const;  // 0, or why it does not

    // Waits without a time limit. A thread that holds the lock may take it
    // again; it is free once every lock() is matched by an unlock().
    void lock();
    // Does nothing unless the calling thread holds the lock.
    void unlock();

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

}  // namespace lxappaware::platform
