// Scoped reference to a reference-counted host object (slot 0 / slot 1).
#pragma once
#include <utility>

namespace lxappaware::host {

template <class T>
class RefHandle {
public:
    RefHandle() = default;
    // Takes a new reference to `object` (may be null).
    explicit RefHandle(T* object) : object_(object) {
        if (object_) object_->addRef();
    }
    // Takes over the reference the caller already owns, adding none (unlike
    // the constructor and LX::RefPtr::adopt, which add one).
    static RefHandle takeOver(T* object) {
        RefHandle h;
        h.object_ = object;
        return h;
    }
    RefHandle(const RefHandle& other) : RefHandle(other.object_) {}
    RefHandle(RefHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    RefHandle& operator=(RefHandle other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefHandle() {
        if (object_) object_->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace lxappaware::host
