// Scoped owner of an open file descriptor.
#pragma once
#include <unistd.h>
#include <utility>

namespace lxappaware::platform {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; the owner is then empty.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace lxappaware::platform
