#include "suite_fixture_system.h"

#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lxtest::sys {

std::string makeTemporaryFolder() {
    // Short on purpose: the host's socket path must fit in sockaddr_un.
    char pattern[] = "/tmp/lxh-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void setEnvironment(const std::string& name, const char* value) {
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

long currentProcessId() { return static_cast<long>(::getpid()); }

std::string randomBytes(std::size_t count) {
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string bytes(count, '\0');
    random.read(bytes.data(), static_cast<std::streamsize>(count));
    if (!random) throw std::runtime_error("cannot read /dev/urandom");
    return bytes;
}

void restrictToOwner(const std::string& path) { ::chmod(path.c_str(), 0600); }

void makeOwnerFolder(const std::string& path) { ::mkdir(path.c_str(), 0700); }

int fileMode(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::string moduleDir() { return LXTEST_MODULE_DIR; }
std::string binDir() { return LXTEST_BIN_DIR; }

void removeTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

bool underWine() { return false; }

}  // namespace lxtest::sys
