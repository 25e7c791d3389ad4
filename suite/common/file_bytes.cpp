/*
 * Reads small files whole under a size limit and replaces them through a temporary file. A
 * replacement is written, synced and closed under a temporary name before the rename makes it
 * visible; if a step after the creation fails, the temporary file is removed.
 */
#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/unique_fd.h"

namespace lxsuite {

using lxappaware::platform::UniqueFd;

bool writeAllBytes(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return makes no progress, so retrying it could loop forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes, std::string& error) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) {
            return data;
        }
        // Tested before the append, so `data` never outgrows the limit; a file of exactly
        // `maxBytes` still passes.
        if (data.size() + static_cast<size_t>(n) > maxBytes) {
            error = "file too large: " + path;
            return std::nullopt;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& error, mode_t mode) {
    // Being in the same folder keeps the rename within one file system. mkostemp replaces the Xs
    // in place, so `temp` then holds the real name.
    std::string temp = path + ".XXXXXX";
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    // fchmod sets the exact mode whatever the umask. The sync must precede the rename, or a crash
    // could leave the new name on unwritten data.
    bool ok = fchmod(fd.get(), mode) == 0 && writeAllBytes(fd.get(), data) && fsync(fd.get()) == 0;
    // closeNow stands first so that it runs even when an earlier step failed.
    ok = fd.closeNow() && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        return true;
    }
    // The message is built before unlink, which may change errno.
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
}

}  // namespace lxsuite
