// An owning list of heap objects in insertion order; destroying the list
// destroys its elements.
#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace lxappaware {

template <class T>
class PtrList {
public:
    using Items = std::vector<std::unique_ptr<T>>;

    PtrList() = default;
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;
    PtrList(PtrList&&) noexcept = default;
    PtrList& operator=(PtrList&&) noexcept = default;
    virtual ~PtrList() = default;

    T& append(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return *items_.back();
    }
    void clear() { items_.clear(); }
    void swap(PtrList& other) noexcept { items_.swap(other.items_); }
    // Deletes every element for which `drop(const T&)` is true.
    template <class Pred>
    void removeIf(Pred drop) {
        std::erase_if(items_, [&](const std::unique_ptr<T>& item) { return drop(*item); });
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t index) const { return *items_[index]; }
    typename Items::const_iterator begin() const { return items_.begin(); }
    typename Items::const_iterator end() const { return items_.end(); }

private:
    Items items_;
};

}  // namespace lxappaware
