// The reference count behind every object the query interface hands out.
// A new object is floating (kFloating): nobody holds it yet. Its first addRef
// makes the count 1; a release of a floating object, or of the last
// reference, destroys it.
#pragma once
#include <atomic>
#include <cstdint>

namespace LX {

template <class T>
class RefBaseImpl {
public:
    static constexpr int32_t kFloating = 0x10000000;

    RefBaseImpl() = default;
    RefBaseImpl(const RefBaseImpl&) = delete;
    RefBaseImpl& operator=(const RefBaseImpl&) = delete;
    virtual ~RefBaseImpl() = default;

    // The count as it is now; for tests and diagnostics only.
    int32_t refCount() const { return count_.load(std::memory_order_relaxed); }

protected:
    virtual void onAddRef() {}
    virtual void onRelease() {}

    void countAddRef() {
        onAddRef();
        if (count_.fetch_add(1, std::memory_order_relaxed) == kFloating)
            count_.fetch_sub(kFloating, std::memory_order_relaxed);
    }

    int32_t countRelease() {
        onRelease();
        const int32_t before = count_.fetch_sub(1, std::memory_order_acq_rel);
        if (before == kFloating || before == 1) {
            delete this;
            return 1;
        }
        return before;
    }

private:
    std::atomic<int32_t> count_{kFloating};
};

}  // namespace LX
