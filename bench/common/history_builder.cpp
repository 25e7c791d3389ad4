/*
 * Fills the five history tables with synthetic rows computed from counters, so the same `now`,
 * `days` and usage callback give the same rows. The per-minute tables are written first, then the
 * daily usage and run rows. Each INSERT is prepared once and bound afresh for each row, which
 * keeps a long history quick to build.
 */
#include "history_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raw_statement.h"

namespace lxbench {

// Text that atol cannot parse reads as 0 and so gives 1 day, not 30; a negative value also gives
// 1.
int64_t envDays() {
    const char* days = std::getenv("LXAW_BENCH_DAYS");
    return days && *days ? std::max(1L, std::atol(days)) : 30;
}

std::string appName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "app-%02d", i);
    return name;
}

void buildHistory(RawSqlite& raw, int64_t now, int64_t days, UsageDuration usageDuration) {
    raw.exec("BEGIN");
    RawStatement record(raw.db,
                        "INSERT INTO app_record (appid, cpu, io, memory, timestamp, exception_type) "
                        "VALUES (?, ?, ?, ?, ?, 0)");
    RawStatement score(raw.db, "INSERT INTO system_score (timestamp, score, warn) VALUES (?, ?, ?)");
    RawStatement exception(raw.db,
                           "INSERT INTO exception_record (subject, subject_type, timestamp, "
                           "exception_type, exception_value) VALUES (?, ?, ?, ?, 90)");
    RawStatement usage(raw.db, "INSERT INTO app_usage_time (app_id, timestamp, duration) VALUES (?, ?, ?)");
    RawStatement run(raw.db, "INSERT INTO proc_run (appid, create_time, end_time) VALUES (?, ?, ?)");
    std::vector<std::string> apps;
    for (int a = 0; a < kApps; ++a) apps.push_back(appName(a));

    const int64_t start = now - days * kDay;
    // For 30 days this is 30 * 1440 = 43,200 cycles, hence 864,000 app_record rows.
    const int64_t cycles = days * kDay / kMinute;
    for (int64_t c = 0; c < cycles; ++c) {
        const int64_t t = start + c * kMinute;
        for (int a = 0; a < kApps; ++a)
            record.text(1, apps[a]).i64(2, (c + a) % 100).i64(3, a).i64(4, (c * 7 + a) % 100).i64(5, t).run();
        score.i64(1, t).i64(2, 60 + c % 40).i64(3, c % 10 == 0).run();
        // c is a multiple of 10 here, so c % 20 is 0 or 10 and the rows go to app-00 and app-10.
        if (c % 10 == 0) exception.text(1, apps[c % kApps]).i64(2, 2).i64(3, t).i64(4, 1 + c % 3).run();
        if (c % 50 == 0) exception.text(1, "system").i64(2, 1).i64(3, t).i64(4, 1 + c % 4).run();
        // Bounds the size of a transaction: 365 days are 525,600 cycles and commit here five
        // times, while 30 days never get this far.
        if (c % 100000 == 99999) raw.exec("COMMIT; BEGIN");
    }
    for (int64_t d = 0; d < days; ++d) {
        for (int a = 0; a < kApps; ++a) {
            usage.text(1, apps[a]).i64(2, start + d * kDay).i64(3, usageDuration(a, d)).run();
            for (int r = 0; r < 4; ++r) {
                const int64_t begin = start + d * kDay + r * 6 * 3'600'000LL;
                run.text(1, apps[a]).i64(2, begin).i64(3, begin + 3'600'000LL).run();
            }
        }
    }
    raw.exec("COMMIT");
}

}  // namespace lxbench
