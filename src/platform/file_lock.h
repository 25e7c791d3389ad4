// A lock named by a file in a lock folder. It stands in for a named mutex: it
// serialises every thread of every process that locks the same name in the
// same folder, is recursive for the thread that holds it, and is freed at
// once when the holding process dies.
#pragma once
#include <memory>
#include <string>

namespace lxappaware::platform {

// $LXSUITE_LOCK_DIR when set, else `privateFolder`.
std::string lockFolder(const std::string& privateFolder);

class FileLock {
public:
    // Opens the lock file `fileName` in lockFolder(privateFolder), creating
    // the folder (0700) and the file (0600) when missing; the private folder
    // is narrowed to 0700 when it is ours. Nothing another user could hold or
    // swap is used, so that no one else can block the lock; error() tells why:
    //   ENOENT   no folder was given
    //   ENOTDIR  the folder is not a real directory
    //   EPERM    the folder belongs to another user (neither root nor us), or
    //            others may write into it without the sticky bit
    //   EINVAL   the name, or the lock file is not a regular file
    //   EACCES   the lock file belongs to another user
    //   ELOOP    the lock file is a symbolic link
    //   other    the errno of the failed call
    // The object then still serialises the threads of this process, but not
    // other processes.
    FileLock(const std::string& privateFolder, const std::string& fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool crossProcess() const;   // the lock file is open
    int error() const;           // 0, or why the lock file is not used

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
