// Observers of a centre. Calls go to a snapshot taken outside the lock, and
// after remove() returns the observer is never called again: remove() waits
// for calls to it that are under way on other threads. A removal from inside
// the observer's own callback does not wait for that call.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lxsuite::centre {

template <class Observer>
class ObserverList {
public:
    // false when null or already registered.
    bool add(Observer* observer) {
        if (!observer) return false;
        std::lock_guard lock(mutex_);
        if (findLocked(entries_, observer) != entries_.end()) return false;
        entries_.push_back(std::make_shared<Entry>(observer));
        return true;
    }

    void remove(Observer* observer) {
        std::unique_lock lock(mutex_);
        std::shared_ptr<Entry> entry;
        if (auto found = findLocked(entries_, observer); found != entries_.end()) {
            entry = *found;
            entries_.erase(found);
            entry->removed = true;
            if (!entry->callers.empty()) draining_.push_back(entry);
        } else if (auto draining = findLocked(draining_, observer); draining != draining_.end()) {
            entry = *draining;  // removed by another thread, calls still under way
        } else {
            return;
        }
        const auto self = std::this_thread::get_id();
        done_.wait(lock, [&] {
            return entry->callers.size() ==
                   static_cast<size_t>(std::count(entry->callers.begin(), entry->callers.end(), self));
        });
    }

    size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    // Calls `call(observer)` for each observer registered now and not removed
    // before its turn. Exceptions from an observer are swallowed: one faulty
    // observer must not stop the others or unwind into the caller's module.
    template <class Call>
    void forEach(Call&& call) {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        const auto self = std::this_thread::get_id();
        for (const auto& entry : snapshot) {
            {
                std::lock_guard lock(mutex_);
                if (entry->removed) continue;
                entry->callers.push_back(self);
            }
            try {
                call(entry->observer);
            } catch (...) {}
            {
                std::lock_guard lock(mutex_);
                entry->callers.erase(std::find(entry->callers.begin(), entry->callers.end(), self));
                if (entry->removed && entry->callers.empty())
                    draining_.erase(std::remove(draining_.begin(), draining_.end(), entry), draining_.end());
            }
            done_.notify_all();
        }
    }

private:
    struct Entry {
        explicit Entry(Observer* o) : observer(o) {}
        Observer* observer;
        bool removed = false;
        std::vector<std::thread::id> callers;  // one element per call under way
    };

    using Entries = std::vector<std::shared_ptr<Entry>>;

    static typename Entries::iterator findLocked(Entries& list, Observer* observer) {
        return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->observer == observer; });
    }

    mutable std::mutex mutex_;
    std::condition_variable done_;
    Entries entries_;
    Entries draining_;  // removed, with calls still under way
};

}  // namespace lxsuite::centre
