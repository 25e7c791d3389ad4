// Owns one Windows kernel handle: the suite's counterpart of the descriptor
// owner. Null and INVALID_HANDLE_VALUE both mean empty.
#pragma once
#include <windows.h>

#include <utility>

namespace lxsuite {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (*this) ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    // Closes now; false when the system reports an error.
    bool closeNow() {
        const HANDLE handle = std::exchange(handle_, nullptr);
        return !handle || handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace lxsuite
