#include "notification_center.h"

#include "notification.h"

namespace lxsuite::config {

NotificationCenter& NotificationCenter::instance() {
    // Never destroyed: observers may still post while the process exits.
    static NotificationCenter* centre = new NotificationCenter;
    return *centre;
}

void NotificationCenter::post(int32_t id, const void* data, int32_t size) {
    if (size < 0 || (size > 0 && !data)) return;
    Notification notification(id, data, size);
    observers_.forEach([&](NC::Observer* o) { o->onNotify(&notification); });
}

}  // namespace lxsuite::config

LXSUITE_EXPORT NC::INotificationCenter* GetNotificationCenter() {
    return &lxsuite::config::NotificationCenter::instance();
}
