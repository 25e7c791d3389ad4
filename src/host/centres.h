// The suite's centres: user centre, notification centre, settings, software
// catalogue and event log. Null or empty when a module or export is missing.
#pragma once
#include <string>
#include <lxsuite/catalog.h>
#include <lxsuite/eventlog.h>
#include <lxsuite/notification.h>
#include <lxsuite/usercenter.h>
#include "host/ref_handle.h"

namespace lxappaware::host {

uc::IUserCenter* userCenter();
std::string currentUserName();
std::string currentDeviceId();
bool deviceBound();

NC::INotificationCenter* notificationCenter();
// The setting "logined_user_info", "" when missing.
std::string readLoginInfo();

lxsuite::ILocalAppCenter* localAppCenter();
lxsuite::ILocalAppCenterEx* localAppCenterEx();

// An insert session for `userName` with one reference held, or empty.
RefHandle<lxsuite::IInsertSession> openEventSession(const std::string& userName);

}  // namespace lxappaware::host
