// An AppAwareDB that keeps the writes in memory and can be told to throw,
// as SQLite errors do.
#pragma once
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>
#include "storage/app_aware_db.h"

namespace lxtest {

// Stands in for the real database in monitor tests. Writes go to a Writes object owned by the
// test, and each one first asks fail whether it should throw. The queries return empty or zero
// results, so this class does not suit tests that read back through the database interface.
class RecordingDatabase : public lxappaware::AppAwareDB {
public:
    // Kept outside the database because the monitor takes ownership of that; the test can still
    // read the results and change failing between cycles.
    struct Writes {
        std::vector<lxappaware::AppDiagnosticModel> appRecords;
        std::vector<lxappaware::ProcRunModel> runs;  // upserted by (appid, create_time)
        std::vector<lxappaware::SystemScoreModel> scores;
        std::vector<lxappaware::ExceptionRecordModel> exceptions;
        // Keyed by application and start of day; the value counts calls.
        std::map<std::pair<std::string, int64_t>, int64_t> usage;
        std::set<std::string> failing;  // operation names that throw
    };

    // Keeps a reference, so the Writes object must outlive the database.
    explicit RecordingDatabase(Writes& writes) : w_(writes) {}

    void insertAppRecords(const std::vector<lxappaware::AppDiagnosticModel>& rows) override {
        // Checked before anything is stored, here and in the other writes, so a failed call leaves
        // no partial result.
        fail("insertAppRecords");
        w_.appRecords.insert(w_.appRecords.end(), rows.begin(), rows.end());
    }
    void saveProcRuns(const std::vector<lxappaware::ProcRunModel>& runs) override {
        fail("saveProcRuns");
        for (const auto& run : runs) {
            bool updated = false;
            for (auto& stored : w_.runs) {
                // A run is identified by application and start time. A later save of the same run
                // moves only its end: a process seen in two cycles stays one entry with the second
                // cycle's end time.
                if (stored.appid == run.appid && stored.create_time == run.create_time) {
                    stored.end_time = run.end_time;
                    updated = true;
                    break;
                }
            }
            // Unknown runs are appended, so runs keeps the order in which they first appeared.
            if (!updated) w_.runs.push_back(run);
        }
    }
    void insertSystemScore(const lxappaware::SystemScoreModel& row) override {
        fail("insertSystemScore");
        w_.scores.push_back(row);
    }
    void insertExceptionRecords(const std::vector<lxappaware::ExceptionRecordModel>& rows) override {
        fail("insertExceptionRecords");
        w_.exceptions.insert(w_.exceptions.end(), rows.begin(), rows.end());
    }
    void addUsageTime(const std::string& appId, int64_t dayStart) override {
        fail("addUsageTime");
        // A new key starts at 0, so the first call for a day gives 1 and three cycles on that day
        // give 3.
        ++w_.usage[{appId, dayStart}];
    }

    // Fixed empty answers from here on; they do not reflect what was recorded above.
    std::vector<lxappaware::SystemScoreModel> systemScoresSince(int64_t) override { return {}; }
    std::vector<lxappaware::SystemScoreModel> systemScoresIn(int64_t, int64_t) override { return {}; }
    int64_t totalUsageTime(const std::string&) override { return 0; }
    std::map<std::string, int64_t> usageTimeByAppForDays(int32_t) override { return {}; }
    std::map<std::string, int64_t> usageTimeByAppSince(int64_t) override { return {}; }
    std::map<std::string, int32_t> appExceptionCountsForDays(int32_t) override { return {}; }
    std::map<std::string, int32_t> appExceptionCountsIn(int64_t, int64_t) override { return {}; }
    int32_t appExceptionCount(const std::string&, int32_t, int64_t, int64_t) override { return 0; }
    std::vector<int32_t> systemExceptionCountsForDays(int32_t) override { return {}; }
    std::vector<int32_t> systemExceptionCountsIn(int64_t, int64_t) override { return {}; }
    std::vector<lxappaware::AppDiagnosticModel> appRecordsIn(const std::string&, int64_t, int64_t) override {
        return {};
    }
    std::vector<lxappaware::ProcRunModel> procRunsOverlapping(const std::string&, int64_t, int64_t) override {
        return {};
    }
    bool isOpen() override { return true; }

private:
    void fail(const char* operation) {
        // The name must equal the method name exactly. The exception's message begins with
        // "injected" and the operation, followed by the text of the error code, so tests should
        // match its beginning and not the whole.
        if (w_.failing.count(operation))
            throw std::system_error(1, std::generic_category(), std::string("injected ") + operation);
    }
    Writes& w_;
};

}  // namespace lxtest
