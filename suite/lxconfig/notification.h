// One posted notification; lives on the posting thread for the delivery.
#pragma once
#include <cstdint>
#include <lxsuite/notification.h>

namespace lxsuite::config {

class Notification final : public NC::INotification {
public:
    Notification(int32_t id, const void* data, int32_t size) : id_(id), data_(data), size_(size) {}
    int32_t id() override { return id_; }
    const void* data() override { return data_; }
    int32_t size() override { return size_; }

private:
    int32_t id_;
    const void* data_;
    int32_t size_;
};

}  // namespace lxsuite::config
