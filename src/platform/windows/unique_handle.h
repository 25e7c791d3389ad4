// Owns one kernel handle; null and INVALID_HANDLE_VALUE both mean none.
#pragma once
#include <windows.h>
#include <utility>

namespace lxappaware::platform {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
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
    explicit operator bool() const { return handle_ != nullptr; }
    void reset() {
        if (handle_) CloseHandle(handle_);
        handle_ = nullptr;
    }
    // Closes now; false when the system reports an error (a write-behind
    // failure of a file shows only here).
    bool closeNow() {
        const HANDLE handle = std::exchange(handle_, nullptr);
        return !handle || CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace lxappaware::platform
