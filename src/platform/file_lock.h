// A machine-wide lock named by a file in one shared lock folder. It stands in
// for a named mutex: it serialises every thread of every process that locks
// the same name, is recursive for the thread that holds it, and is freed at
// once when the holding process dies.
#pragma once
#include <memory>
#include <string>

namespace lxappaware::platform {

// The lock folder: $LXSUITE_LOCK_DIR when set, else a sticky, world-writable
// folder under /tmp.
std::string lockFolder();

class FileLock {
public:
    // Opens (creating when missing, mode 0644, never through a symbolic link)
    // the lock file `fileName` in lockFolder(). When that fails, error() is the
    // errno and the object still serialises the threads of this process, but
    // not other processes.
    explicit FileLock(const std::string& fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool crossProcess() const;   // the lock file is open
    int error() const;           // 0, or the errno of the failed open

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
