// What a fresh file holds, and how an existing file's schema is brought in line.
#include <filesystem>
#include <map>
#include <tuple>
#include <gtest/gtest.h>
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/app_aware_storage.h"
#include "storage/sqlite/schema_sync.h"

using lxappaware::AppAwareDB;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class SchemaTest : public lxtest::StorageTest {
protected:
    // A file of the right key holding every table and index of the schema.
    void craftCurrentFile(int version) {
        const std::string folder = home->file("Documents/tester/appaware");
        std::filesystem::create_directories(folder);
        lxtest::RawDatabase raw(databasePath(), keyFor());
        for (const auto& element : lxappaware::appAwareSchema().elements) {
            if (const auto* table = std::get_if<lxappaware::sqlite_helper::TableDef>(&element))
                raw.exec(lxappaware::sqlite_helper::createTableSql(*table));
        }
        raw.exec("PRAGMA user_version = " + std::to_string(version));
    }
};

// cid, name, type, notnull, dflt_value, pk
Rows tableInfo(lxtest::RawDatabase& raw, const std::string& table) {
    return raw.rows("PRAGMA table_info(\"" + table + "\")");
}

Rows expectedColumns(std::initializer_list<std::pair<const char*, const char*>> columns) {
    Rows rows;
    int cid = 0;
    for (const auto& [name, type] : columns) {
        rows.push_back({std::to_string(cid), name, type, "1", "NULL", cid == 0 ? "1" : "0"});
        ++cid;
    }
    return rows;
}

TEST_F(SchemaTest, FreshFileHoldsTheExactSchemaEncryptedInWal) {
    {
        auto db = AppAwareDB::create("tester");
        lxappaware::AppDiagnosticModel row;
        row.appid = "com.example.visible-marker";
        row.timestamp = 5;
        db->insertAppRecords({row});
        ASSERT_TRUE(db->isOpen());
        if (!lxtest::underWine()) {  // Wine keeps no access lists on files
            EXPECT_EQ(lxtest::fileMode(databasePath()), 0600);
            EXPECT_EQ(lxtest::fileMode(databasePath() + "-wal"), 0600);
            EXPECT_EQ(lxtest::fileMode(databasePath() + "-shm"), 0600);
            EXPECT_EQ(lxtest::fileMode(home->file("Documents/tester")), 0700);
            EXPECT_EQ(lxtest::fileMode(home->file("Documents/tester/appaware")), 0700);
        }
        const std::string wal = lxtest::fileBytes(databasePath() + "-wal");
        EXPECT_EQ(wal.find("visible-marker"), std::string::npos);
    }
    const std::string bytes = lxtest::fileBytes(databasePath());
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.rfind("SQLite format 3", 0), 0u);
    EXPECT_EQ(bytes.find("visible-marker"), std::string::npos);
    EXPECT_EQ(bytes.find("app_record"), std::string::npos);

    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), (Rows{{"wal"}}));
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), (Rows{{"app_record"},
                                                                                                   {"app_usage_time"},
                                                                                                   {"exception_record"},
                                                                                                   {"proc_run"},
                                                                                                   {"sqlite_sequence"},
                                                                                                   {"system_score"}}));
    EXPECT_EQ(
        tableInfo(raw, "proc_run"),
        expectedColumns({{"id", "INTEGER"}, {"appid", "TEXT"}, {"create_time", "INTEGER"}, {"end_time", "INTEGER"}}));
    EXPECT_EQ(tableInfo(raw, "app_record"), expectedColumns({{"id", "INTEGER"},
                                                             {"appid", "TEXT"},
                                                             {"cpu", "INTEGER"},
                                                             {"io", "INTEGER"},
                                                             {"memory", "INTEGER"},
                                                             {"timestamp", "INTEGER"},
                                                             {"exception_type", "INTEGER"}}));
    EXPECT_EQ(tableInfo(raw, "exception_record"), expectedColumns({{"id", "INTEGER"},
                                                                   {"subject", "TEXT"},
                                                                   {"subject_type", "INTEGER"},
                                                                   {"timestamp", "INTEGER"},
                                                                   {"exception_type", "INTEGER"},
                                                                   {"exception_value", "INTEGER"}}));
    EXPECT_EQ(
        tableInfo(raw, "app_usage_time"),
        expectedColumns({{"id", "INTEGER"}, {"app_id", "TEXT"}, {"timestamp", "INTEGER"}, {"duration", "INTEGER"}}));
    EXPECT_EQ(
        tableInfo(raw, "system_score"),
        expectedColumns({{"id", "INTEGER"}, {"timestamp", "INTEGER"}, {"score", "INTEGER"}, {"warn", "INTEGER"}}));
    EXPECT_NE(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'proc_run'")[0][0].find(
                  "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"),
              std::string::npos);

    const Rows indexes = raw.rows("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name");
    EXPECT_EQ(indexes, (Rows{{"idx_apprecord_appid_ts", "app_record"},
                             {"idx_exception_type_ts", "exception_record"},
                             {"idx_procrun_appid_ts", "proc_run"},
                             {"idx_timestamp", "system_score"},
                             {"idx_usage_appid_ts", "app_usage_time"}}));
    auto indexColumns = [&](const std::string& index) {
        Rows columns;
        for (auto& row : raw.rows("PRAGMA index_info(\"" + index + "\")")) columns.push_back({row[2]});
        return columns;
    };
    EXPECT_EQ(indexColumns("idx_procrun_appid_ts"), (Rows{{"appid"}, {"create_time"}}));
    EXPECT_EQ(indexColumns("idx_apprecord_appid_ts"), (Rows{{"appid"}, {"timestamp"}}));
    EXPECT_EQ(indexColumns("idx_exception_type_ts"), (Rows{{"subject_type"}, {"timestamp"}}));
    EXPECT_EQ(indexColumns("idx_usage_appid_ts"), (Rows{{"app_id"}, {"timestamp"}}));
    EXPECT_EQ(indexColumns("idx_timestamp"), (Rows{{"timestamp"}}));
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%UNIQUE%'"), 0);
    // An insert with id 0 in the model still gets a fresh key.
    EXPECT_EQ(raw.rows("SELECT id, appid FROM app_record"), (Rows{{"1", "com.example.visible-marker"}}));
}

TEST_F(SchemaTest, VersionZeroWithMatchingTablesKeepsItsRows) {
    craftCurrentFile(0);
    {
        lxtest::RawDatabase raw(databasePath(), keyFor());
        raw.exec("INSERT INTO system_score (timestamp, score, warn) VALUES (100, 77, 1)");
    }
    auto db = AppAwareDB::create("tester");
    const auto scores = db->systemScoresSince(0);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].score, 77);
    EXPECT_EQ(scores[0].warn, 1);
    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
}

struct TableShape {
    const char* what;
    const char* createAppRecord;
};

class ChangedTableTest : public SchemaTest, public ::testing::WithParamInterface<TableShape> {};

TEST_P(ChangedTableTest, OnlyTheDifferingTableLosesItsRows) {
    craftCurrentFile(2);
    {
        lxtest::RawDatabase raw(databasePath(), keyFor());
        raw.exec("DROP TABLE app_record");
        raw.exec(GetParam().createAppRecord);
        raw.exec("INSERT INTO app_record (appid, timestamp) VALUES ('old', 1)");
        raw.exec("INSERT INTO system_score (timestamp, score, warn) VALUES (1, 50, 0)");
        raw.exec("INSERT INTO proc_run (appid, create_time, end_time) VALUES ('a', 1, 2)");
    }
    auto db = AppAwareDB::create("tester");
    EXPECT_TRUE(db->appRecordsIn("old", 0, 10).empty());
    EXPECT_EQ(db->systemScoresSince(0).size(), 1u);
    EXPECT_EQ(db->procRunsOverlapping("a", 0, 10).size(), 1u);

    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(tableInfo(raw, "app_record").size(), 7u);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE name = 'idx_apprecord_appid_ts'"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ChangedTableTest,
    ::testing::Values(
        TableShape{"one column more",
                   "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, appid TEXT NOT NULL, "
                   "cpu INTEGER NOT NULL DEFAULT 0, io INTEGER NOT NULL DEFAULT 0, memory INTEGER NOT NULL "
                   "DEFAULT 0, timestamp INTEGER NOT NULL, exception_type INTEGER NOT NULL DEFAULT 0, extra "
                   "INTEGER)"},
        TableShape{"one column fewer",
                   "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, appid TEXT NOT NULL, "
                   "cpu INTEGER NOT NULL DEFAULT 0, io INTEGER NOT NULL DEFAULT 0, memory INTEGER NOT NULL "
                   "DEFAULT 0, timestamp INTEGER NOT NULL)"},
        TableShape{"a nullable column",
                   "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, appid TEXT NOT NULL, "
                   "cpu INTEGER, io INTEGER, memory INTEGER, timestamp INTEGER NOT NULL, exception_type "
                   "INTEGER)"},
        TableShape{"a renamed column",
                   "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, appid TEXT NOT NULL, "
                   "cpu INTEGER NOT NULL DEFAULT 0, io INTEGER NOT NULL DEFAULT 0, mem INTEGER NOT NULL DEFAULT "
                   "0, timestamp INTEGER NOT NULL, exception_type INTEGER NOT NULL DEFAULT 0)"},
        TableShape{"reordered with another declared type",
                   "CREATE TABLE app_record (timestamp INTEGER NOT NULL, id INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                   "NULL, cpu TEXT NOT NULL DEFAULT 0, appid INTEGER NOT NULL, io INTEGER NOT NULL DEFAULT 0, "
                   "memory INTEGER NOT NULL DEFAULT 0, exception_type INTEGER NOT NULL DEFAULT 0)"},
        TableShape{"the key on another column",
                   "CREATE TABLE app_record (id INTEGER NOT NULL DEFAULT 0, appid TEXT NOT NULL, cpu INTEGER "
                   "NOT NULL DEFAULT 0, io INTEGER NOT NULL DEFAULT 0, memory INTEGER NOT NULL DEFAULT 0, "
                   "timestamp INTEGER PRIMARY KEY NOT NULL, exception_type INTEGER NOT NULL DEFAULT 0)"},
        TableShape{"another declared type",
                   "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, appid TEXT NOT NULL, "
                   "cpu INT NOT NULL DEFAULT 0, io INTEGER NOT NULL DEFAULT 0, memory INTEGER NOT NULL DEFAULT "
                   "0, timestamp INTEGER NOT NULL, exception_type INTEGER NOT NULL DEFAULT 0)"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Every table holds the columns of the schema, in an order of its own.
TEST_F(SchemaTest, TablesWithTheSameColumnsInAnotherOrderKeepTheirRowsAndReadRight) {
    const std::string folder = home->file("Documents/tester/appaware");
    std::filesystem::create_directories(folder);
    const std::map<std::string, std::string> reordered = {
        {"proc_run",
         "CREATE TABLE proc_run (end_time INTEGER NOT NULL, appid TEXT NOT NULL, id INTEGER PRIMARY KEY "
         "AUTOINCREMENT NOT NULL, create_time INTEGER NOT NULL)"},
        {"app_record",
         "CREATE TABLE app_record (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, exception_type INTEGER NOT "
         "NULL, timestamp INTEGER NOT NULL, memory INTEGER NOT NULL, io INTEGER NOT NULL, cpu INTEGER NOT NULL, "
         "appid TEXT NOT NULL)"},
        {"exception_record",
         "CREATE TABLE exception_record (exception_value INTEGER NOT NULL, exception_type INTEGER NOT NULL, "
         "timestamp INTEGER NOT NULL, subject_type INTEGER NOT NULL, subject TEXT NOT NULL, id INTEGER PRIMARY "
         "KEY AUTOINCREMENT NOT NULL)"},
        {"app_usage_time",
         "CREATE TABLE app_usage_time (duration INTEGER NOT NULL, timestamp INTEGER NOT NULL, app_id TEXT NOT "
         "NULL, id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL)"},
        {"system_score",
         "CREATE TABLE system_score (warn INTEGER NOT NULL, score INTEGER NOT NULL, id INTEGER PRIMARY KEY "
         "AUTOINCREMENT NOT NULL, timestamp INTEGER NOT NULL)"},
    };
    std::map<std::string, Rows> storedOrder;
    {
        lxtest::RawDatabase raw(databasePath(), keyFor());
        for (const auto& [table, sql] : reordered) raw.exec(sql);
        raw.exec("PRAGMA user_version = 2");
        raw.exec("INSERT INTO proc_run (appid, create_time, end_time) VALUES ('editor', 100, 160)");
        raw.exec(
            "INSERT INTO app_record (appid, timestamp, cpu, io, memory, exception_type) "
            "VALUES ('editor', 120, 11, 22, 33, 4)");
        raw.exec(
            "INSERT INTO exception_record (subject, subject_type, timestamp, exception_type, "
            "exception_value) VALUES ('editor', 2, 130, 2, 91), ('system', 1, 131, 3, 92)");
        raw.exec("INSERT INTO app_usage_time (app_id, timestamp, duration) VALUES ('editor', 86400000, 7)");
        raw.exec("INSERT INTO system_score (timestamp, score, warn) VALUES (140, 64, 1)");
        for (const auto& [table, sql] : reordered) storedOrder[table] = tableInfo(raw, table);
    }

    auto db = AppAwareDB::create("tester");
    const auto runs = db->procRunsOverlapping("editor", 0, 1000);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(std::tie(runs[0].id, runs[0].appid, runs[0].create_time, runs[0].end_time),
              std::make_tuple(int64_t{1}, std::string("editor"), int64_t{100}, int64_t{160}));
    const auto records = db->appRecordsIn("editor", 0, 1000);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(
        std::tie(records[0].timestamp, records[0].cpu, records[0].io, records[0].memory, records[0].exception_type),
        std::make_tuple(int64_t{120}, 11, 22, 33, 4));
    EXPECT_EQ(db->appExceptionCount("editor", 2, 0, 1000), 1);
    EXPECT_EQ(db->systemExceptionCountsIn(0, 1000), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(db->usageTimeByAppSince(0), (std::map<std::string, int64_t>{{"editor", 7}}));
    const auto scores = db->systemScoresSince(0);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(std::tie(scores[0].timestamp, scores[0].score, scores[0].warn), std::make_tuple(int64_t{140}, 64, 1));

    // The writers name their columns too: updates and inserts land right.
    db->saveProcRuns({{0, "editor", 100, 220, false}});
    db->addUsageTime("editor", 86400000);
    db->insertAppRecords({{0, "viewer", 150, 1, 2, 3, 0}});
    db->insertExceptionRecords({{0, "viewer", 2, 151, 1, 93}});
    db->insertSystemScore({0, 152, 80, 0});
    db.reset();

    lxtest::RawDatabase raw(databasePath(), keyFor());
    for (const auto& [table, columns] : storedOrder) EXPECT_EQ(tableInfo(raw, table), columns) << table;
    EXPECT_EQ(raw.rows("SELECT id, appid, create_time, end_time FROM proc_run"), (Rows{{"1", "editor", "100", "220"}}));
    EXPECT_EQ(raw.rows("SELECT app_id, timestamp, duration FROM app_usage_time"), (Rows{{"editor", "86400000", "8"}}));
    EXPECT_EQ(raw.rows("SELECT appid, timestamp, cpu, io, memory, exception_type FROM app_record "
                       "ORDER BY id"),
              (Rows{{"editor", "120", "11", "22", "33", "4"}, {"viewer", "150", "1", "2", "3", "0"}}));
    EXPECT_EQ(
        raw.rows("SELECT subject, subject_type, timestamp, exception_type, exception_value "
                 "FROM exception_record ORDER BY id"),
        (Rows{
            {"editor", "2", "130", "2", "91"}, {"system", "1", "131", "3", "92"}, {"viewer", "2", "151", "1", "93"}}));
    EXPECT_EQ(raw.rows("SELECT timestamp, score, warn FROM system_score ORDER BY id"),
              (Rows{{"140", "64", "1"}, {"152", "80", "0"}}));
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 5);
}

TEST_F(SchemaTest, AnExistingIndexOfAnotherShapeIsKept) {
    craftCurrentFile(2);
    {
        lxtest::RawDatabase raw(databasePath(), keyFor());
        raw.exec("CREATE INDEX idx_exception_type_ts ON exception_record (exception_type)");
    }
    auto db = AppAwareDB::create("tester");
    EXPECT_EQ(db->appExceptionCountsIn(0, 10).size(), 0u);
    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(raw.rows("PRAGMA index_info(\"idx_exception_type_ts\")").size(), 1u);
    EXPECT_EQ(raw.rows("PRAGMA index_info(\"idx_exception_type_ts\")")[0][2], "exception_type");
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 5);
}

}  // namespace
