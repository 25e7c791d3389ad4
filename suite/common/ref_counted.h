// Reference counting for the objects the suite hands across module lines.
// `Derived` is the final class; the object deletes itself when a release
// brings the count to 0.
#pragma once
#include <atomic>
#include <cstdint>

namespace lxsuite {

template <class Derived, class Interface>
class RefCounted : public Interface {
public:
    void addRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
    int32_t release() override {
        int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete static_cast<Derived*>(this);
        }
        return left;
    }

protected:
    explicit RefCounted(int32_t initialCount) : count_(initialCount) {}
    ~RefCounted() = default;

private:
    std::atomic<int32_t> count_;
};

}  // namespace lxsuite
