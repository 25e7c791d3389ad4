// Test helpers: a database file reached straight through SQLCipher's API (to
// craft and inspect files behind the storage's back), and a fixture with a
// real suite home, the real suite modules and a private lock folder.
#pragma once
#include <sqlite3.h>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "suite_fixture.h"

namespace lxtest {

class RawDatabase {
public:
    // An empty key opens the file unencrypted.
    RawDatabase(const std::string& path, const std::string& key);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const std::string& sql);
    // Every row of the result, each column as text ("NULL" for null).
    std::vector<std::vector<std::string>> rows(const std::string& sql);
    int64_t integer(const std::string& sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

std::string fileBytes(const std::string& path);
int fileMode(const std::string& path);  // permission bits, -1 when missing

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // <home>/Documents/<account>/appaware/appaware.dat
    std::string databasePath(const std::string& account = "tester") const;
    std::string keyFor(const std::string& account = "tester") const;

    std::unique_ptr<SuiteHome> home;
};

}  // namespace lxtest
