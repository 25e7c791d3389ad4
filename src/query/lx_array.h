// The six result arrays: an ordered sequence of items, each holding one
// reference that the array drops, in order, when it dies.
#pragma once
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>
#include <lxappaware/query.h>
#include "query/lx_app_diagnostic.h"
#include "query/lx_app_exception.h"
#include "query/lx_app_usage_time.h"
#include "query/lx_proc_run_data.h"
#include "query/lx_system_exception.h"
#include "query/lx_system_score.h"
#include "query/ref_object.h"

namespace LX {

template <class ArrayInterface>
class LXArray final : public RefObject<LXArray<ArrayInterface>, ArrayInterface> {
public:
    using Item = std::remove_pointer_t<decltype(std::declval<ArrayInterface&>().getItem(0u))>;

    LXArray() = default;
    ~LXArray() override {
        for (Item* item : items_) item->release();
    }

    int32_t getCount() override { return static_cast<int32_t>(items_.size()); }
    Item* getItem(uint32_t index) override {
        if (index >= static_cast<uint32_t>(this->getCount())) return nullptr;
        return items_[index];
    }

    // Gives the new (floating) item its one reference and appends it.
    template <class Impl>
    void append(std::unique_ptr<Impl> item) {
        items_.push_back(item.get());
        item.release()->addRef();
    }

private:
    std::vector<Item*> items_;
};

using LXProcRunDataArray = LXArray<lxappaware::ProcRunDataArray>;
using LXAppDiagnosticArray = LXArray<lxappaware::AppDiagnosticArray>;
using LXAppExceptionArray = LXArray<lxappaware::AppExceptionArray>;
using LXAppUsageTimeArray = LXArray<lxappaware::AppUsageTimeArray>;
using LXSystemExceptionArray = LXArray<lxappaware::SystemExceptionArray>;
using LXSystemScoreArray = LXArray<lxappaware::SystemScoreArray>;

}  // namespace LX
