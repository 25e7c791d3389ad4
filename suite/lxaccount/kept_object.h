// The object the user centre hands out for one piece of its state (the user,
// the binding), with the centre's own reference. Callers get a borrowed
// pointer and take a reference of their own for as long as they use it.
//
// While the state stays the same, every call hands out the same object. When
// it changes, the previous object is kept for a grace period before the
// centre's reference is dropped, so a pointer that another thread has just
// been given stays valid until it takes its reference; an object someone
// holds lives on after that. Safe to call from any number of threads.
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace lxsuite::account {

// T: a reference-counted object made with one reference (the centre's),
// whose value() gives back what it was made from.
template <class T, class Value>
class KeptObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit KeptObject(Clock::duration grace) : grace_(grace) {}
    ~KeptObject() = default;
    KeptObject(const KeptObject&) = delete;
    KeptObject& operator=(const KeptObject&) = delete;

    // The object for `value`: the current one when it holds that value,
    // else a new one that becomes current. Null when none can be made.
    T* get(const Value& value) {
        std::vector<Held> expired;  // released outside the lock
        std::lock_guard lock(mutex_);
        if (current_ && current_->value() == value) return current_.get();
        Held next(new (std::nothrow) T(value));
        if (!next) return nullptr;
        retire(Clock::now(), expired);
        current_ = std::move(next);
        return current_.get();
    }

    // There is no object for the state of the moment (no user, not bound).
    void clear() {
        std::vector<Held> expired;
        std::lock_guard lock(mutex_);
        if (current_) retire(Clock::now(), expired);
    }

private:
    struct Release {
        void operator()(T* object) const { object->release(); }
    };
    using Held = std::unique_ptr<T, Release>;

    // Moves the current object aside and hands the expired ones to `expired`.
    void retire(Clock::time_point now, std::vector<Held>& expired) {
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (now - it->second >= grace_) {
                expired.push_back(std::move(it->first));
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
        if (current_) retired_.emplace_back(std::move(current_), now);
    }

    const Clock::duration grace_;
    std::mutex mutex_;
    Held current_;
    std::vector<std::pair<Held, Clock::time_point>> retired_;
};

}  // namespace lxsuite::account
