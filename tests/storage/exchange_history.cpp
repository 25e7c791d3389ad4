/*
 * Writes one fixed set of rows through AppAwareDB into a fresh suite home, and in the other
 * direction lists every way a given file departs from that set. The same table of expected rows
 * serves the raw SQL reading and the reading through the storage, so the writes and that table
 * have to change together. Both readings turn what they get into rows of text, which are compared
 * whole, and a mismatch becomes a line in a list instead of ending the run. The raw reading goes
 * first, because the reading through the storage ends by adding a score row that the raw
 * comparison would report.
 */
#include "exchange_history.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "contract_data.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/database_key.h"
#include "suite_fixture.h"
#include "suite_fixture_system.h"

using namespace lxappaware;
namespace fs = std::filesystem;

namespace lxtest {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Identifiers of one, two, three and four bytes a character: a text
// conversion on either side shows as another identifier.
const std::string kEditor = "com.example.editor";
const std::string kOther = "org.example.\xC3\x84rger-\xF0\x9F\x98\x80";
const std::string kCjk = "jp.example.\xE6\x97\xA5\xE6\x9C\xAC";

// Times a 32-bit long or a double would not carry: before 1970, and one past
// the last integer a double holds exactly.
constexpr int64_t kT = 1700000000000;
constexpr int64_t kOld = -62135596800000;
constexpr int64_t kBig = 9007199254740993;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A range that holds every time above and whose end does not overflow.
constexpr int64_t kAllStart = -(int64_t{1} << 62);
// Given as a length, not an end: -2^62 plus 2^63 - 1 is 2^62 - 1, still far above kBig. With the
// smallest int64_t as the start, the end would be -1 and miss every time after 1970.
constexpr int64_t kAllSpan = std::numeric_limits<int64_t>::max();

// Each row is passed with id 0 and the expected tables list ids counted from 1, so the order of
// these calls decides which id a row gets. Moving a call means renumbering expectedTables.
void writeRows(AppAwareDB& db) {
    db.saveProcRuns(
        {{0, kEditor, kT, kT + 60000, false}, {0, kOther, kOld, kOld, false}, {0, kCjk, kBig, kBig + 1, false}});
    // The same app and start as the first run, so it moves that row's end to kT + 120000 and adds
    // none. The next call has another start and becomes row 4.
    db.saveProcRuns({{0, kEditor, kT, kT + 120000, false}});  // the run goes on
    db.saveProcRuns({{0, kEditor, kT + 600000, kT + 660000, false}});
    // The time comes before the figures here but after them in the table; expectedTables follows
    // the table.
    db.insertAppRecords({{0, kEditor, kT + 60000, 12, 345, 7, 0},
                         {0, kOther, kOld, kIntMax, kIntMin, 100, 0},
                         {0, kCjk, kBig, -1, 0, 0, 3}});
    // The third value separates system rows (1) from app rows (2), and the fifth is the type that
    // appExceptionCount asks for.
    db.insertExceptionRecords({{0, "system", 1, kT + 60000, 1, 95},
                               {0, "system", 1, kBig, 3, kIntMax},
                               {0, "system", 1, kT, 5, 1},
                               {0, kEditor, 2, kT + 60000, 2, 88},
                               {0, kOther, 2, kOld, 1, kIntMin},
                               {0, kCjk, 2, kBig, 3, -5}});
    // Calls with the same app and time add up in one row: three here give the count 3, while the
    // later time for the same app gets a row of its own.
    for (int i = 0; i < 3; ++i) db.addUsageTime(kEditor, 1699920000000);
    db.addUsageTime(kOther, 1699920000000);
    db.addUsageTime(kEditor, 1700006400000);
    db.addUsageTime(kCjk, kOld);
    db.addUsageTime(kCjk, kOld);
    // Not in order of time, so ids and times rank differently: the oldest score has the id 3.
    db.insertSystemScore({0, kT + 60000, 87, 1});
    db.insertSystemScore({0, kBig, 100, 0});
    db.insertSystemScore({0, kOld, 0, 1});
}

std::string text(int64_t value) { return std::to_string(value); }

// Every row of every table, columns in table order, as SQLite gives them.
const std::vector<std::pair<std::string, Rows>>& expectedTables() {
    // Built on the first call and kept until the program ends, so the references that expectedRows
    // hands out stay valid.
    static const std::vector<std::pair<std::string, Rows>> tables = {
        {"proc_run",
         {{"1", kEditor, text(kT), text(kT + 120000)},
          {"2", kOther, text(kOld), text(kOld)},
          {"3", kCjk, text(kBig), text(kBig + 1)},
          {"4", kEditor, text(kT + 600000), text(kT + 660000)}}},
        {"app_record",
         {{"1", kEditor, "12", "345", "7", text(kT + 60000), "0"},
          {"2", kOther, text(kIntMax), text(kIntMin), "100", text(kOld), "0"},
          {"3", kCjk, "-1", "0", "0", text(kBig), "3"}}},
        {"exception_record",
         {{"1", "system", "1", text(kT + 60000), "1", "95"},
          {"2", "system", "1", text(kBig), "3", text(kIntMax)},
          {"3", "system", "1", text(kT), "5", "1"},
          {"4", kEditor, "2", text(kT + 60000), "2", "88"},
          {"5", kOther, "2", text(kOld), "1", text(kIntMin)},
          {"6", kCjk, "2", text(kBig), "3", "-5"}}},
        {"app_usage_time",
         {{"1", kEditor, "1699920000000", "3"},
          {"2", kOther, "1699920000000", "1"},
          {"3", kEditor, "1700006400000", "1"},
          {"4", kCjk, text(kOld), "2"}}},
        {"system_score",
         {{"1", text(kT + 60000), "87", "1"}, {"2", text(kBig), "100", "0"}, {"3", text(kOld), "0", "1"}}},
    };
    return tables;
}

const Rows& expectedRows(const std::string& table) {
    for (const auto& [name, rows] : expectedTables())
        if (name == table) return rows;
    // Ends the whole reading rather than adding a difference, since readThroughStorage looks its
    // tables up outside any check.
    throw std::logic_error("no table " + table);
}

// Indexes count from 0 and are not ids: {0, 3} takes the rows with the ids 1 and 4. An index past
// the end throws from at().
Rows pick(const Rows& rows, std::initializer_list<size_t> indexes) {
    Rows picked;
    for (const size_t i : indexes) picked.push_back(rows.at(i));
    return picked;
}

// Takes its own copy to sort by id, so the order in which the storage returns runs is not
// compared. The model's last field, the flag, is left out because the table has no column for it.
Rows rowsOf(std::vector<ProcRunModel> runs) {
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : runs) rows.push_back({text(r.id), r.appid, text(r.create_time), text(r.end_time)});
    return rows;
}

Rows rowsOf(std::vector<AppDiagnosticModel> records) {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : records)
        rows.push_back(
            {text(r.id), r.appid, text(r.cpu), text(r.io), text(r.memory), text(r.timestamp), text(r.exception_type)});
    return rows;
}

Rows rowsOf(std::vector<SystemScoreModel> scores) {
    std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : scores) rows.push_back({text(r.id), text(r.timestamp), text(r.score), text(r.warn)});
    return rows;
}

// A map walks its keys in byte order, so expected lists have to be written that way: "com", then
// "jp", then "org".
template <class Value>
Rows rowsOf(const std::map<std::string, Value>& values) {
    Rows rows;
    for (const auto& [key, value] : values) rows.push_back({key, text(value)});
    return rows;
}

Rows rowsOf(const std::vector<int32_t>& values) {
    Rows rows;
    for (const int32_t value : values) rows.push_back({text(value)});
    return rows;
}

Rows rowsOf(int64_t value) { return {{text(value)}}; }

// Two rows read as [(1|a), (2|b)] and no rows as []. A length above 1 means that a row already
// follows the opening bracket.
std::string describe(const Rows& rows) {
    std::string out = "[";
    for (const auto& row : rows) {
        out += out.size() > 1 ? ", (" : "(";
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
        out += ")";
    }
    return out + "]";
}

// Paths are UTF-8 on both systems; a narrow path would be read in the ANSI
// code page on Windows.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A suite home with the exchange seed and a lock folder of its own, as the
// storage tests set one up.
class ExchangeHome {
public:
    // The seed has to be in place before a key is derived, and the lock folder before a storage is
    // created. The variable holds for the whole process, so only one such home may live at a time.
    ExchangeHome() : home_(kExchangeAccount) {
        home_.writeFile("Config/seed", kContractSeed);
        const std::string locks = home_.file("locks");
        sys::makeOwnerFolder(locks);
        sys::setEnvironment("LXSUITE_LOCK_DIR", locks.c_str());
    }
    ~ExchangeHome() { sys::setEnvironment("LXSUITE_LOCK_DIR", nullptr); }
    // A copy's destructor would clear the lock folder variable while the other object still relies
    // on it.
    ExchangeHome(const ExchangeHome&) = delete;
    ExchangeHome& operator=(const ExchangeHome&) = delete;

    std::string database() const {
        return home_.file(std::string("Documents/") + kExchangeAccount + "/appaware/appaware.dat");
    }

private:
    SuiteHome home_;
};

// Collects the differences of one reading after another; a reading that
// throws is one difference, and the next still runs.
class Differences {
public:
    // Only the reading runs inside the try block. The expected rows are built by the caller, so an
    // exception from pick or expectedRows passes through.
    template <class Read>
    void check(const std::string& what, const Rows& expected, Read read) {
        try {
            const Rows actual = read();
            if (actual != expected)
                lines_.push_back(what + ": expected " + describe(expected) + ", read " + describe(actual));
        } catch (const std::exception& e) {
            lines_.push_back(what + ": " + e.what());
        }
    }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    // Moves the list out, so it is called once, as the last use of the object.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

void readStraight(const std::string& database, const std::string& key, Differences& found) {
    std::unique_ptr<RawDatabase> raw;
    try {
        raw = std::make_unique<RawDatabase>(database, key);
        // SQLCipher notices a wrong key only when it reads a page, so this query brings the
        // failure out here, as one line instead of one for each table.
        raw->integer("PRAGMA user_version");
    } catch (const std::exception& e) {
        found.add(std::string("the file does not open with this build's key: ") + e.what());
        return;
    }
    found.check("PRAGMA user_version", {{"2"}}, [&] { return raw->rows("PRAGMA user_version"); });
    for (const auto& [table, rows] : expectedTables()) {
        // SELECT * makes the number and order of the columns part of the comparison, while the
        // sort by id keeps SQLite's own row order out of it.
        found.check(table, rows, [&, &table = table] { return raw->rows("SELECT * FROM " + table + " ORDER BY id"); });
    }
}

void readThroughStorage(AppAwareDB& db, Differences& found) {
    const Rows& runs = expectedRows("proc_run");
    const Rows& records = expectedRows("app_record");
    const Rows& scores = expectedRows("system_score");
    found.check("procRunsOverlapping(editor)", pick(runs, {0, 3}),
                [&] { return rowsOf(db.procRunsOverlapping(kEditor, kAllStart, kAllSpan)); });
    found.check("procRunsOverlapping(other)", pick(runs, {1}),
                [&] { return rowsOf(db.procRunsOverlapping(kOther, kAllStart, kAllSpan)); });
    found.check("procRunsOverlapping(cjk)", pick(runs, {2}),
                [&] { return rowsOf(db.procRunsOverlapping(kCjk, kAllStart, kAllSpan)); });
    found.check("appRecordsIn(editor)", pick(records, {0}),
                [&] { return rowsOf(db.appRecordsIn(kEditor, kAllStart, kAllSpan)); });
    found.check("appRecordsIn(other)", pick(records, {1}),
                [&] { return rowsOf(db.appRecordsIn(kOther, kAllStart, kAllSpan)); });
    found.check("appRecordsIn(cjk)", pick(records, {2}),
                [&] { return rowsOf(db.appRecordsIn(kCjk, kAllStart, kAllSpan)); });
    found.check("systemScoresSince(all)", scores,
                [&] { return rowsOf(db.systemScoresSince(std::numeric_limits<int64_t>::min())); });
    // The narrowest span, starting at the row's own time: a time that lost precision on its way
    // could miss the row here, where the wide range would hide it.
    found.check("systemScoresIn(big)", pick(scores, {1}), [&] { return rowsOf(db.systemScoresIn(kBig, 1)); });
    found.check("systemScoresIn(old)", pick(scores, {2}), [&] { return rowsOf(db.systemScoresIn(kOld, 1)); });
    // The editor's 4 is 3 from the first day plus 1 from the second.
    found.check("usageTimeByAppSince(all)", {{kEditor, "4"}, {kCjk, "2"}, {kOther, "1"}},
                [&] { return rowsOf(db.usageTimeByAppSince(std::numeric_limits<int64_t>::min())); });
    found.check("totalUsageTime(other)", {{"1"}}, [&] { return rowsOf(db.totalUsageTime(kOther)); });
    found.check("totalUsageTime(cjk)", {{"2"}}, [&] { return rowsOf(db.totalUsageTime(kCjk)); });
    // Just the app rows count here; the three "system" rows must not appear as a key.
    found.check("appExceptionCountsIn(all)", {{kEditor, "1"}, {kCjk, "1"}, {kOther, "1"}},
                [&] { return rowsOf(db.appExceptionCountsIn(kAllStart, kAllSpan)); });
    // The system rows have the types 1, 3 and 5. The expected 1, 0, 1 fits the types 1, 2 and 3,
    // with 5 counted nowhere.
    found.check("systemExceptionCountsIn(all)", {{"1"}, {"0"}, {"1"}},
                [&] { return rowsOf(db.systemExceptionCountsIn(kAllStart, kAllSpan)); });
    found.check("appExceptionCount(other, 1, old)", {{"1"}},
                [&] { return rowsOf(db.appExceptionCount(kOther, 1, kOld, 1)); });
    found.check("appExceptionCount(cjk, 3, big)", {{"1"}},
                [&] { return rowsOf(db.appExceptionCount(kCjk, 3, kBig, 1)); });
    // The other build's file takes new rows where it stopped.
    found.check("insertSystemScore after the last", {{"4", text(kT + 240000), "55", "0"}}, [&] {
        // No other score has this time, so the reading returns this row alone, and its id 4 shows
        // that numbering continues after 3.
        db.insertSystemScore({0, kT + 240000, 55, 0});
        return rowsOf(db.systemScoresIn(kT + 240000, 1));
    });
}

}  // namespace

void writeExchangeHistory(const std::string& file) {
    ExchangeHome home;
    {
        // The inner block destroys the storage before the file is copied; until then rows may
        // exist only in the write-ahead log. The home is declared outside it and outlives the
        // storage.
        auto db = AppAwareDB::create(kExchangeAccount);
        writeRows(*db);
        if (!db->isOpen()) throw std::runtime_error("the history did not open");
    }
    // The last close folds the log into the file and removes it.
    const std::string database = home.database();
    if (fs::exists(pathOf(database + "-wal")))
        throw std::runtime_error("the write-ahead log was not folded into the file");
    fs::copy_file(pathOf(database), pathOf(file), fs::copy_options::overwrite_existing);
}

std::vector<std::string> readExchangeHistory(const std::string& file) {
    ExchangeHome home;
    Differences found;
    // Has to follow the home, whose seed the key derives from.
    const std::optional<std::string> key = makeDatabaseKey(kExchangeAccount);
    if (!key) {
        found.add("no key for the account");
        return found.take();
    }
    // Only said, never shown: a key does not go into any output.
    if (*key != kExchangeKey) found.add("this build derives another key than the known one for the account");

    // Made (with its folders) before the file is in place; opens it on its
    // first operation.
    auto db = AppAwareDB::create(kExchangeAccount);
    const std::string database = home.database();
    std::error_code error;
    // With the error code, a missing or unreadable file becomes a line in the result instead of an
    // exception.
    fs::copy_file(pathOf(file), pathOf(database), fs::copy_options::overwrite_existing, error);
    if (error) {
        found.add("cannot copy " + file + ": " + error.message());
        return found.take();
    }

    readStraight(database, *key, found);
    readThroughStorage(*db, found);
    const bool open = db->isOpen();
    // Closes the storage before the folder is searched; isOpen had to be asked while the object
    // still existed.
    db.reset();
    if (!open) found.add("the storage did not open the file");
    // If the folder cannot be opened, the iterator starts at its end and the loop is skipped.
    for (const auto& entry : fs::directory_iterator(pathOf(database).parent_path(), error)) {
        const std::u8string name = entry.path().filename().u8string();
        // A file set aside means that the storage went on with a new one, so its rows were not
        // those of the given file.
        if (name.find(u8".discard-") != std::u8string::npos)
            found.add("the storage set the file aside: " + std::string(name.begin(), name.end()));
    }
    return found.take();
}

}  // namespace lxtest
