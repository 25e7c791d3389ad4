/*
 * Takes an exclusive flock on the opened folder, waiting while another holder has it, and gives it
 * up by closing the descriptor.
 */
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace lxsuite {

FolderLock::FolderLock(const std::string& folder) : handle_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (handle_ >= 0) {
        // A signal can interrupt the wait, which then starts again.
        while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {}
    }
}

FolderLock::~FolderLock() {
    if (handle_ >= 0) close(static_cast<int>(handle_));  // also drops the lock
}

}  // namespace lxsuite
