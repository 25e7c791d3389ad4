#include "file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <openssl/rand.h>

#include "common/file_bytes.h"

namespace lxsuite::tool {

namespace {

bool randomBytes(std::vector<unsigned char>& bytes) {
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

std::string hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& contents, mode_t mode, std::string& error) {
    return lxsuite::replaceFileAtomically(path, contents, error, mode);
}

bool createFileIfMissing(const std::string& path, const std::string& contents, mode_t mode, bool& created,
                         std::string& error) {
    created = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = lxsuite::writeAllBytes(fd, contents);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        ::unlink(path.c_str());
        return false;
    }
    created = true;
    return true;
}

std::string randomHex(size_t count) {
    std::vector<unsigned char> bytes(count);
    return randomBytes(bytes) ? hex(bytes) : std::string();
}

std::string randomUuid() {
    std::vector<unsigned char> bytes(16);
    if (!randomBytes(bytes)) return {};
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    const std::string h = hex(bytes);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace lxsuite::tool
