// The suite's notification centre: posts are delivered synchronously on the
// posting thread, and a removed observer is never called after
// removeObserver returns (see ObserverList).
#pragma once
#include <lxsuite/notification.h>
#include "observer_list.h"

namespace lxsuite::config {

class NotificationCenter final : public NC::INotificationCenter {
public:
    static NotificationCenter& instance();

    void addObserver(NC::Observer* observer) override { observers_.add(observer); }
    int32_t observerCount() override { return static_cast<int32_t>(observers_.size()); }
    void post(int32_t id, const void* data, int32_t size) override;
    void removeObserver(NC::Observer* observer) override { observers_.remove(observer); }

private:
    NotificationCenter() = default;
    centre::ObserverList<NC::Observer> observers_;
};

}  // namespace lxsuite::config
