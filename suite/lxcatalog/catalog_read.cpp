#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog_file.h"
#include "platform/linux/unique_fd.h"

namespace lxsuite::catalog {

using lxappaware::platform::UniqueFd;

bool isAbsoluteExecutablePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool readCatalogText(const std::string& path, std::string& text) {
    text.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCatalogBytes) return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxCatalogBytes)) return false;
    }
}


}  // namespace lxsuite::catalog
