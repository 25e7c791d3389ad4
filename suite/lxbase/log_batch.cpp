#include "log_batch.h"

#include <chrono>
#include <thread>

#include "log_file.h"

namespace lxsuite::base {

namespace {

constexpr int32_t kErrorLevel = 4;
// How long the end of the process waits for another thread's line.
constexpr auto kFinishWait = std::chrono::milliseconds(1000);
constexpr auto kFinishPause = std::chrono::milliseconds(10);

// The end of the process (or of the library) writes what a batch still
// holds; the batch itself lives on for threads that log after it.
struct FinishAtExit {
    FinishAtExit() = default;
    FinishAtExit(const FinishAtExit&) = delete;
    FinishAtExit& operator=(const FinishAtExit&) = delete;
    ~FinishAtExit() {
        try {
            LogBatch::instance().finish();
        } catch (...) {
            // Nothing may leave a static destructor; the lines are lost.
        }
    }
};
const FinishAtExit finishAtExit;

}  // namespace

LogBatch& LogBatch::instance() {
    static LogBatch& batch = *new LogBatch;
    return batch;
}

void LogBatch::begin() {
    std::lock_guard<std::mutex> hold(guard_);
    ++depth_;
}

void LogBatch::end() {
    std::lock_guard<std::mutex> hold(guard_);
    if (depth_ == 0) return;
    if (--depth_ == 0) flushPending();
}

void LogBatch::write(int32_t level, const std::string& line, const std::string& home) {
    std::lock_guard<std::mutex> hold(guard_);
    if (!pending_.empty() && home != pendingHome_) flushPending();
    if (depth_ == 0 || finished_) {
        appendLogLine(line, home);
        return;
    }
    if (pending_.empty()) pendingHome_ = home;
    pending_ += line;
    if (level >= kErrorLevel || pending_.size() >= kLogBatchBytes) flushPending();
}

void LogBatch::finish() {
    // Tried for a while, not waited for: a thread the system ended while it
    // held the buffer (Windows ends them before the exit handlers) would
    // never give it back.
    std::unique_lock<std::mutex> hold(guard_, std::try_to_lock);
    for (auto waited = kFinishPause; !hold.owns_lock() && waited <= kFinishWait; waited += kFinishPause) {
        std::this_thread::sleep_for(kFinishPause);
        hold.try_lock();
    }
    if (!hold.owns_lock()) return;
    finished_ = true;
    flushPending();
}

void LogBatch::flushPending() {
    if (pending_.empty()) return;
    try {
        appendLogLine(pending_, pendingHome_);
    } catch (...) {
        pending_.clear();
        throw;
    }
    pending_.clear();
    // The buffer is kept for the next lines, unless a huge line grew it.
    if (pending_.capacity() > 4 * kLogBatchBytes) pending_ = std::string();
}

}  // namespace lxsuite::base
