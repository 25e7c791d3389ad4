// The thin SQLite layer: errors, statements, transactions, connection count.
#include <sqlite3.h>
#include <stdexcept>
#include <gtest/gtest.h>
#include "raw_database.h"
#include "storage/sqlite/connection_use.h"
#include "storage/sqlite/sqlite_error.h"
#include "storage/sqlite/storage.h"
#include "storage/sqlite/transaction_guard.h"

using namespace lxappaware::sqlite_helper;

namespace {

Schema oneTable() { return {{TableDef{"t", {{"id", "INTEGER", true}, {"name", "TEXT", false}}}}}; }

class SqliteLayerTest : public lxtest::StorageTest {
protected:
    std::string path() const { return home->file("layer.db"); }
};

TEST_F(SqliteLayerTest, ErrorsCarryTheResultCodeAndTheConnectionMessage) {
    Connection connection(path());
    ConnectionUse use(connection);
    try {
        connection.exec("SELECT * FROM missing_table");
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), SQLITE_ERROR);
        EXPECT_EQ(&error.code().category(), &sqliteCategory());
        EXPECT_STREQ(error.code().category().name(), "SQLite error");
        EXPECT_EQ(error.code().message(), sqlite3_errstr(SQLITE_ERROR));
        EXPECT_NE(std::string(error.what()).find("no such table: missing_table"), std::string::npos);
    }
}

TEST_F(SqliteLayerTest, ConnectionOpensOnFirstUseAndClosesWithTheLast) {
    Connection connection(path());
    EXPECT_EQ(connection.handle(), nullptr);
    {
        ConnectionUse outer(connection);
        sqlite3* first = connection.handle();
        ASSERT_NE(first, nullptr);
        {
            ConnectionUse inner(connection);
            EXPECT_EQ(connection.handle(), first);
            EXPECT_EQ(connection.useCount(), 2);
        }
        EXPECT_EQ(connection.handle(), first);
    }
    EXPECT_EQ(connection.handle(), nullptr);
    EXPECT_EQ(connection.useCount(), 0);
    // A file that cannot be opened leaves the count at zero.
    Connection nowhere(home->file("no/such/folder/x.db"));
    EXPECT_THROW(nowhere.retain(), std::system_error);
    EXPECT_EQ(nowhere.useCount(), 0);
}

TEST_F(SqliteLayerTest, TransactionRollsBackWhenAnExceptionPassesAndKeepsACommit) {
    Storage storage(path(), oneTable());
    storage.holdConnection();
    storage.syncSchema();
    auto insertName = [&](const char* name) {
        Statement insert = storage.prepareInsert("t");
        insert.bindText(1, name);
        EXPECT_FALSE(insert.step());
    };
    try {
        TransactionGuard transaction(storage.connection());
        insertName("lost");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {}
    {
        TransactionGuard transaction(storage.connection());
        insertName("kept");
        transaction.commit();
    }
    Statement all = storage.selectWhere("t", "1");
    ASSERT_TRUE(all.step());
    EXPECT_EQ(all.columnText(1), "kept");
    EXPECT_FALSE(all.step());
}

TEST_F(SqliteLayerTest, OnlyTheConditionalSelectLogsAFailedPreparation) {
    Storage storage(path(), oneTable());  // the table is never created
    storage.logThrough(lxappaware::host::HostServices::standard());
    storage.holdConnection();
    home->clearLog();
    EXPECT_THROW(storage.prepareInsert("t"), std::system_error);
    EXPECT_THROW(storage.prepareUpdateById("t"), std::system_error);
    EXPECT_EQ(home->logText().find("prepare sql["), std::string::npos);

    EXPECT_THROW(storage.selectWhere("t", "\"name\" = ?"), std::system_error);
    const std::string log = home->logText();
    EXPECT_NE(log.find("INFO include/sqlite/sqlite_orm:"), std::string::npos) << log;
    EXPECT_NE(log.find("prepare sql[ SELECT \"id\", \"name\" FROM \"t\" WHERE \"name\" = ? ], rc[ 1 ] \n"),
              std::string::npos)
        << log;
}

TEST_F(SqliteLayerTest, AKeptStatementComesBackFreshAndIsLentToOneUserAtATime) {
    Storage storage(path(), oneTable());
    storage.holdConnection();
    storage.syncSchema();
    for (const char* name : {"a", "b", "c"}) {
        Statement insert = storage.prepareInsert("t");
        insert.bindText(1, name);
        insert.step();
    }
    {
        // Left midway and bound: the next user of the text must not see it.
        Statement select = storage.selectWhere("t", "\"name\" >= ? ORDER BY \"id\"");
        select.bindText(1, "b");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnText(1), "b");
        // The same text while the first is lent: a statement of its own.
        Statement second = storage.selectWhere("t", "\"name\" >= ? ORDER BY \"id\"");
        second.bindText(1, "c");
        ASSERT_TRUE(second.step());
        EXPECT_EQ(second.columnText(1), "c");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnText(1), "c");
    }
    Statement again = storage.selectWhere("t", "\"name\" >= ? ORDER BY \"id\"");
    EXPECT_FALSE(again.step());  // reset, and the binding gone: NULL matches nothing
    again.reset();
    again.bindText(1, "a");
    EXPECT_TRUE(again.step());
    EXPECT_EQ(again.columnText(1), "a");
    // The connection closes while the statement is lent; it still goes cleanly.
    storage.releaseHeld();
    EXPECT_EQ(storage.connection().handle(), nullptr);
}

}  // namespace
