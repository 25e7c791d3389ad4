#include "raw_database.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include "storage/database_key.h"
#include "storage/sqlite/open_storage.h"
#include "suite_fixture_system.h"

namespace lxtest {

RawDatabase::RawDatabase(const std::string& path, const std::string& key) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    if (!key.empty()) {
        sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
        exec("PRAGMA kdf_iter = " + std::to_string(lxappaware::sqlite_helper::kKdfIterations));
    }
}

RawDatabase::~RawDatabase() { sqlite3_close_v2(db_); }

void RawDatabase::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + text);
    }
}

std::vector<std::vector<std::string>> RawDatabase::rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::vector<std::vector<std::string>> result;
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.push_back(text ? text : "NULL");
        }
        result.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    return result;
}

int64_t RawDatabase::integer(const std::string& sql) {
    const auto result = rows(sql);
    if (result.empty() || result[0].empty()) throw std::runtime_error(sql + ": no value");
    return std::stoll(result[0][0]);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int fileMode(const std::string& path) { return sys::fileMode(path); }

void StorageTest::SetUp() {
    loadSuiteModules();
    home = std::make_unique<SuiteHome>();
    const std::string locks = home->file("locks");
    sys::makeOwnerFolder(locks);
    sys::setEnvironment("LXSUITE_LOCK_DIR", locks.c_str());
}

void StorageTest::TearDown() {
    sys::setEnvironment("LXSUITE_LOCK_DIR", nullptr);
    home.reset();
}

std::string StorageTest::databasePath(const std::string& account) const {
    if (account.empty()) return home->file("Documents/appaware.dat");
    return home->file("Documents/" + account + "/appaware/appaware.dat");
}

std::string StorageTest::keyFor(const std::string& account) const {
    auto key = lxappaware::makeDatabaseKey(account);
    if (!key) throw std::runtime_error("no key");
    return *key;
}

}  // namespace lxtest
