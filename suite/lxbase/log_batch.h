// The lines writeLog hands to the log, a batch at a time while a batch is
// open (BeginLogBatch/EndLogBatch): the monitor logs a line per process per
// cycle, and one write for many lines saves the system calls. Lines of every
// thread go to one pending buffer, so the file keeps the order of the calls.
// The pending lines are written with one appendLogLine
// - when they reach kLogBatchBytes, which bounds what a crash can lose;
// - together with a line of level 4 or above, which is never held back;
// - before a line of another suite home, to the log of their own home;
// - when the outermost batch ends, and at the end of the process.
// Without an open batch each line is written at once, as ever.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace lxsuite::base {

constexpr size_t kLogBatchBytes = 8 * 1024;

class LogBatch {
public:
    // The process's one batch; never destroyed, as timer threads may log
    // while the process runs its exit handlers.
    static LogBatch& instance();

    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // Batches nest; an end without a begin is ignored.
    void begin();
    void end();

    // `line` is a formatted line (formatLogLine) of `level` for the suite
    // home `home`; written now or held, as above.
    void write(int32_t level, const std::string& line, const std::string& home);

    // At the end of the process: writes what is pending and holds no line
    // from then on. Gives up when the buffer stays taken (a thread ended by
    // the system while it held it).
    void finish();

private:
    LogBatch() = default;
    void flushPending();  // with guard_ held

    std::mutex guard_;
    int64_t depth_ = 0;
    bool finished_ = false;
    std::string pending_;
    std::string pendingHome_;  // the suite home of the pending lines
};

}  // namespace lxsuite::base
