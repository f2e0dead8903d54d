/*
 * Tests COdbcConnection against a SQLite ODBC data source: a failed open with an unknown driver,
 * the connection string kept after a successful open, Execute's row counts and failure results,
 * and behaviour after Close. The fixture owns a SqliteDataSource and a connection, and SetUp opens
 * one against the other, stopping the test with the driver's message if that fails. Each check of
 * a failure reads GetErrorInfo, whose message holds each diagnostic after a newline as its
 * SQLSTATE followed by ": ".
 */
#include "foundation/odbc/OdbcConnection.h"
#include "tests/support/SqliteDataSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using MRBOdbc::COdbcConnection;
using testing::HasSubstr;

TEST(OdbcConnection, AnUnknownDriverFailsWithoutPromptingAndKeepsTheConnectionString) {
    const testing_support::SqliteDataSource source;
    COdbcConnection connection;
    const char* given = "Driver=NoSuchDriver;Database=nowhere.db;PWD=secret";
    // The open must fail and leave the connection unconnected before the error info is examined.
    EXPECT_FALSE(connection.Open(given));
    EXPECT_FALSE(connection.IsConnected());
    // The details hold the connection string exactly as it was passed in, every key included.
    EXPECT_STREQ(connection.GetErrorInfo().GetDetails().c_str(), given);
    // The diagnostic from the driver manager appears on its own line with state 01000.
    EXPECT_THAT(connection.GetErrorInfo().GetMessage(), HasSubstr("\n01000: "));
    EXPECT_THAT(connection.GetErrorInfo().GetMessage(), HasSubstr("Can't open lib"));
    EXPECT_NE(connection.GetErrorInfo().GetCode(), 0);
}

class OdbcConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection_.Open(source_.ConnectionString().c_str()))
            << connection_.GetErrorInfo().GetMessage();
    }

    testing_support::SqliteDataSource source_;
    COdbcConnection connection_;
};

TEST_F(OdbcConnectionTest, OpenKeepsTheCompletedConnectionString) {
    EXPECT_TRUE(connection_.IsConnected());
    // Copied into a std::string so the substring matchers below work on the completed text.
    const std::string completed = connection_.GetConnectionString().c_str();
    EXPECT_THAT(completed, HasSubstr("Database=" + source_.DatabasePath().string()));
    // The string read back after Open carries a StepAPI entry as well as the database path.
    EXPECT_THAT(completed, HasSubstr("StepAPI="));
}

TEST_F(OdbcConnectionTest, ExecuteCountsTheRowsAndReportsFailures) {
    // A statement that touches no rows, such as CREATE TABLE, counts as 0 and not as a failure.
    EXPECT_EQ(connection_.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER)"), 0);
    // One multi-row INSERT reports every row it wrote, here 3.
    EXPECT_EQ(connection_.Execute("INSERT INTO t(n) VALUES(1),(2),(3)"), 3);
    EXPECT_EQ(connection_.Execute("UPDATE t SET n = n + 1"), 3);
    // A WHERE that matches nothing still succeeds with 0, and the error code below stays 0, so 0
    // is a count and never a failure.
    EXPECT_EQ(connection_.Execute("UPDATE t SET n = 0 WHERE id > 100"), 0);
    EXPECT_EQ(connection_.GetErrorInfo().GetCode(), 0);
    EXPECT_TRUE(connection_.Commit());

    // A failing statement gives -2, which sets it apart from every row count, and records the
    // driver's diagnostic.
    EXPECT_EQ(connection_.Execute("UPDATE missing_table SET n = 1"), -2);
    EXPECT_NE(connection_.GetErrorInfo().GetCode(), 0);
    EXPECT_THAT(connection_.GetErrorInfo().GetMessage(), HasSubstr("\nHY000: "));
    EXPECT_THAT(connection_.GetErrorInfo().GetMessage(), HasSubstr("no such table: missing_table"));
    // The statement is usable again after a failure.
    EXPECT_EQ(connection_.Execute("DELETE FROM t WHERE n = 2"), 1);

    // A second Close on an already closed connection is allowed.
    connection_.Close();
    connection_.Close();
    EXPECT_FALSE(connection_.IsConnected());
    // Execute on a closed connection also gives -2, but the error code stays 0, so no diagnostic
    // is recorded for it.
    EXPECT_EQ(connection_.Execute("DELETE FROM t"), -2);
    EXPECT_EQ(connection_.GetErrorInfo().GetCode(), 0);
    EXPECT_FALSE(connection_.Commit());
}

} // namespace
