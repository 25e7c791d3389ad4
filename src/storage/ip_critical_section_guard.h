// Holds an IPCriticalSection for a scope, exceptions included.
#pragma once
#include "storage/ip_critical_section.h"

namespace lxappaware::LX {

class IPCriticalSectionGuard {
public:
    explicit IPCriticalSectionGuard(IPCriticalSection& section) : section_(section) { section_.lock(); }
    ~IPCriticalSectionGuard() { section_.unlock(); }
    IPCriticalSectionGuard(const IPCriticalSectionGuard&) = delete;
    IPCriticalSectionGuard& operator=(const IPCriticalSectionGuard&) = delete;

private:
    IPCriticalSection& section_;
};

}  // namespace lxappaware::LX
