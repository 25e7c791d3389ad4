#include "monitor/process_sampler.h"

#include <memory>
#include <unordered_map>

namespace lxappaware {

void ProcessSampler::prime() {
    list_.clear();
    if (source_.listProcessIds(snapshot_) != 0) return;
    for (const uint32_t pid : snapshot_) {
        auto info = std::make_unique<ProcInfo>();
        if (info->update(pid, 0, source_, services_)) list_.append(std::move(info));
    }
    primed_ = true;
}

bool ProcessSampler::collect(ProcInfoList& out) {
    if (!primed_) return false;
    primed_ = false;
    if (source_.listProcessIds(snapshot_) != 0) return false;

    // By identifier, first record wins, as a front-to-back search would find.
    std::unordered_map<uint32_t, ProcInfo*> byPid;
    byPid.reserve(list_.size());
    for (const auto& info : list_) byPid.emplace(info->pid, info.get());

    for (const uint32_t pid : snapshot_) {
        const auto found = byPid.find(pid);
        if (found != byPid.end()) found->second->update(pid, 1, source_, services_);
    }
    list_.removeIf([](const ProcInfo& info) { return info.confirmed == 0; });
    out.clear();
    out.swap(list_);
    return true;
}

}  // namespace lxappaware
