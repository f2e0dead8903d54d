/*
 * Checks the script classes ZDatabase and ZRecordSet against a SQLite data source reached through
 * ODBC. For each test, the fixture creates the source, fills table t with three rows through a
 * native connection, and defines the connection string cs and an open() helper in the script
 * context. It then checks that a connection opens and clears the log. The cases cover unopened
 * databases, argument reasons, SQL and fetch errors, cursor movement, updates with text outside
 * ASCII, and how long a record set lasts after its database, natively and after garbage
 * collection.
 */
#include "foundation/odbc/OdbcConnection.h"
#include "scripthost/ZDatabasePrivate.h"
#include "scripthost/ZRecordSetPrivate.h"
#include "tests/scripthost/ScriptTestSupport.h"
#include "tests/support/SqliteDataSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Exported by the engine for tests: a full collection, finalizers included, before it returns.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace scripthost_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ZDatabaseTest : public ScriptHostTest {
protected:
    void SetUp() override {
        // The table is created before the script opens its own connection, so every test reads the
        // same three rows.
        Prepare(source_);
        // open() gives a connected database; open(options) one with driver options.
        ASSERT_EQ(ResultOf(("var cs = '" + source_.ConnectionString() +
                            "';\n"
                            "function open(options) {\n"
                            "    var db = new ZDatabase();\n"
                            "    db.Open(options ? cs + ';' + options : cs);\n"
                            "    return db;\n"
                            "}\n"
                            "var result = open().IsOpen;")
                               .c_str()),
                  "true");
        // The setup's traces are dropped, so tests see only the lines their own scripts cause.
        sink_->logged.clear();
    }

    // The table every test reads: names of three rows.
    static void Prepare(const testing_support::SqliteDataSource& source) {
        MRBOdbc::COdbcConnection connection;
        ASSERT_TRUE(connection.Open(source.ConnectionString().c_str()));
        // Execute returns the affected row count: 0 for the CREATE and 3 for the INSERT.
        ASSERT_EQ(connection.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)"), 0);
        ASSERT_EQ(connection.Execute("INSERT INTO t VALUES(1, 'one'), (2, 'two'), (3, 'three')"), 3);
    }

    // Each test gets its own data source.
    testing_support::SqliteDataSource source_;
};

TEST_F(ZDatabaseTest, ScriptsSeeTheResultsErrorsAndLogOfEachCall) {
    struct Case {
        const char* script;
        const char* result;
        // The error lines expected in the log for the snippet, in order.
        std::vector<std::string> errors;
    };
    // Traced results include the following. Constructor arguments are ignored and the mode
    // constants read as listed. An unopened database gives null, false or -2 with a LastError. A
    // bad cursor or concurrency value throws, and Select(1, '3', 9) reports concurrency because
    // the last failed test wins. A failed Select gives FieldCount -1 and logs two errors. Execute
    // returns affected rows, with 0 when none match. GetValue matches 'NAME' to name and gives
    // undefined out of range.
    const std::vector<Case> cases = {
        {"var db = new ZDatabase('ignored', 1); result = [db.IsOpen, db.LastError, db.Snapshot, db.Dynaset,"
         " db.Dynamic, db.ForwardOnly, db.ReadOnly, db.Lock, db.RowVersion, db.Values].join();",
         "false,Success.,3,1,2,0,1,2,3,4",
         {}},
        {"var db = new ZDatabase(); result = db.Select('SELECT 1') + '|' + db.LastError;",
         "null|No Database connection established.",
         {"No Database connection established."}},
        {"var db = new ZDatabase(); result = db.Close() + '|' + db.Execute('SELECT 1') + '|' + db.LastError;",
         "false|-2|No Database connection established.",
         {"No Database connection established.", "No Database connection established."}},
        {"try { open().Select('SELECT 1', 7); } catch (e) { result = e.message; }",
         "ZDatabase.Select() - Unknown Cursor type.",
         {"ZDatabase.Select() - Unknown Cursor type."}},
        {"try { open().Select('SELECT 1', 3, 0); } catch (e) { result = e.message; }",
         "ZDatabase.Select() - Unknown Concurrency mode.",
         {"ZDatabase.Select() - Unknown Concurrency mode."}},
        {"try { open().Select(1, '3', 9); } catch (e) { result = e.message; }",
         "ZDatabase.Select() - Unknown Concurrency mode.",
         {"ZDatabase.Select() - Unknown Concurrency mode."}},
        {"try { open().Select(); } catch (e) { result = e.message; }",
         "ZDatabase.Select() - Wrong number of arguments",
         {"ZDatabase.Select() - Wrong number of arguments"}},
        {"try { new ZDatabase().Open(5); } catch (e) { result = e.message; }",
         "ZDatabase.Open() - Wrong type for argument 1",
         {"ZDatabase.Open() - Wrong type for argument 1"}},
        {"var db = open(); var rs = db.Select('SELECT * FROM missing');"
         " result = [rs.FieldCount, rs.IsOpen, rs.LastError, db.LastError].join('|');",
         "-1|false|\nHY000: [SQLite]no such table: missing (1)|Select failed. Please check out "
         "ZRecordSet.LastError"
         " for a detailed error descritpion!",
         {"\nHY000: [SQLite]no such table: missing (1)",
          "Select failed. Please check out ZRecordSet.LastError for a detailed error descritpion!"}},
        {"var db = open(); result = [db.Execute('UPDATE t SET name = name'), db.Execute('UPDATE t SET id = 9"
         " WHERE id > 100'), db.LastError, db.Execute('UPDATE missing SET x = 1')].join('|');",
         "3|0|Success.|-2",
         {"\nHY000: [SQLite]no such table: missing (1)"}},
        {"var rs = open().Select('SELECT id, name FROM t ORDER BY id');"
         " result = [rs.FieldCount, rs.GetValue('NAME'), rs.GetValue(0), rs.GetFieldName(1),"
         " rs.GetValue('missing') === undefined, rs.GetValue(2) === undefined, rs.GetValue(-1) === undefined,"
         " rs.GetFieldName(2) === undefined].join();",
         "2,one,1,name,true,true,true,true",
         {"Success"}},
        {"var rs = open().Select('SELECT name FROM t WHERE id = 3'); result = [rs.EOF, rs.MoveNext(), rs.EOF,"
         " rs.LastError === undefined, rs.MoveNext()].join();",
         "false,true,true,false,true",
         {}},
        {"var rs = open().Select('SELECT name FROM t', 0); rs.Close(); result = [rs.IsOpen, rs.EOF, "
         "rs.LastError,"
         " rs.FieldCount, rs.MoveNext(), rs.GetValue(0)].join('|');",
         "|||||",
         {}},
        {"var db = new ZDatabase(); result = [db.Open('Driver=NoSuchDriver'), db.IsOpen, "
         "db.LastError].join('|');",
         "false|false|\n01000: [unixODBC][Driver Manager]Can't open lib 'NoSuchDriver' : file not found",
         {"\n01000: [unixODBC][Driver Manager]Can't open lib 'NoSuchDriver' : file not found"}},
        {"try { open().Select('SELECT * FROM t').GetValue(true); } catch (e) { result = e.message; }",
         "ZRecordSet.GetValue() - Wrong type for argument 1",
         {"ZRecordSet.GetValue() - Wrong type for argument 1"}},
    };
    for (const Case& snippet : cases) {
        // Clearing per snippet makes LoggedErrors hold only that snippet's errors.
        sink_->logged.clear();
        // Snippets assign result without var, making it the global that ResultOf reads. A closed
        // record set joins to "|||||" because join prints undefined and null as empty text.
        EXPECT_EQ(ResultOf(snippet.script), snippet.result) << snippet.script;
        EXPECT_EQ(LoggedErrors(), snippet.errors) << snippet.script;
    }
}

TEST_F(ZDatabaseTest, OpenIsTracedWithoutTheConnectionString) {
    // The password is appended to the connection string; the first log line must be the bare
    // trace, and no line may contain it.
    EXPECT_EQ(ResultOf("var db = new ZDatabase(); var result = db.Open(cs + ';PWD=secret');"), "true");
    ASSERT_FALSE(sink_->logged.empty());
    EXPECT_EQ(sink_->logged.front(), (SinkLine{ScriptMessageLevel::Info, "> ZDatabase.Open()"}));
    for (const SinkLine& line : sink_->logged) {
        EXPECT_THAT(line.text, testing::Not(HasSubstr("secret")));
    }
}

TEST_F(ZDatabaseTest, ALoopUntilEOFReadsEveryRowForwardOnlyAndScrollable) {
    // Both cursor types are read by testing EOF before each GetValue; MoveNext after the last row
    // sets EOF, which ends the loop.
    EXPECT_EQ(ResultOf("var db = open(); var result = [];\n"
                       "[db.ForwardOnly, db.Snapshot].forEach(function (cursor) {\n"
                       "    var rs = db.Select('SELECT name FROM t ORDER BY id', cursor), names = [];\n"
                       "    while (!rs.EOF) { names.push(rs.GetValue('name')); rs.MoveNext(); }\n"
                       "    result.push(names.join());\n"
                       "});\n"
                       "result = result.join('|');"),
              "one,two,three|one,two,three");
    EXPECT_THAT(LoggedErrors(), ElementsAre());
}

TEST_F(ZDatabaseTest, AFetchErrorEndsTheLoopWithFalseAndALogLine) {
    // Row 3 computes abs of the smallest 64-bit integer, which SQLite reports as integer overflow
    // when that row is fetched. The loop therefore sees 1 and 2, the second MoveNext returns false
    // and logs the error, and EOF ends the loop. The driver option is passed through
    // open(options).
    EXPECT_EQ(ResultOf("var rs = open('StepAPI=1').Select('SELECT CASE WHEN id = 3 THEN"
                       " abs(-9223372036854775807 - 1) ELSE id END AS v FROM t ORDER BY id', 0);\n"
                       "var seen = [], moves = [];\n"
                       "while (!rs.EOF) { seen.push(rs.GetValue(0)); moves.push(rs.MoveNext()); }\n"
                       "var result = seen.join() + '|' + moves.join();"),
              "1,2|true,false");
    EXPECT_THAT(LoggedErrors(), ElementsAre(HasSubstr("integer overflow")));
}

TEST_F(ZDatabaseTest, UpdateAndDeleteChangeTheTableWithTextOutsideAscii) {
    // Row 4 is inserted with two characters outside ASCII, and rows 3 and 4 are selected with
    // Snapshot and Lock. Row 3 is renamed and updated, then row 4 is read back and deleted.
    // group_concat shows the rename and the missing row.
    EXPECT_EQ(
        ResultOf("var db = open(); db.Execute('INSERT INTO t VALUES(4, \\'\\u00e4\\u20ac\\')');\n"
                 "var rs = db.Select('SELECT * FROM t WHERE id >= 3 ORDER BY id', db.Snapshot, db.Lock);\n"
                 "rs.SetValue('name', 'dr\\u00e9i'); var updated = rs.Update(); rs.MoveNext();\n"
                 "var read = rs.GetValue(1); var deleted = rs.Delete(); rs.Close();\n"
                 "rs = db.Select('SELECT group_concat(name) FROM t');\n"
                 "var result = [updated, read === '\\u00e4\\u20ac', deleted, rs.GetValue(0)].join('|');"),
        "true|true|true|one,two,dr\xE9i");
}

TEST_F(ZDatabaseTest, ARecordSetOutlivesItsDatabase) {
    auto database = std::make_unique<ZDatabasePrivate>();
    ASSERT_TRUE(database->Open(source_.ConnectionString().c_str()));
    // Arguments 3 and 1 are Snapshot and ReadOnly, as the constants read. The record set is built
    // from the database's connection, and the test requires it to read every row after the
    // database object is destroyed.
    ZRecordSetPrivate recordSet(database->GetConnection(), "SELECT name FROM t ORDER BY id", 3, 1);
    database.reset();
    std::vector<std::string> names;
    plx::CAStr name;
    while (!recordSet.IsEOF()) {
        ASSERT_TRUE(recordSet.GetValueByIndex(0, name));
        names.emplace_back(name.c_str());
        ASSERT_TRUE(recordSet.MoveNext());
    }
    EXPECT_THAT(names, ElementsAre("one", "two", "three"));
}

TEST_F(ZDatabaseTest, ARecordSetOutlivesItsCollectedDatabaseObject) {
    // Once the function returns, db is reachable only through the WeakRef. The first row is read
    // before the collection without moving the cursor.
    ASSERT_EQ(ResultOf("var collected;\n"
                       "var rs = (function () {\n"
                       "    var db = open(); collected = new WeakRef(db);\n"
                       "    return db.Select('SELECT name FROM t ORDER BY id', db.ForwardOnly);\n"
                       "})();\n"
                       "var result = rs.GetValue(0);"),
              "one");
    // A synchronous collection, finalizers included, clears the WeakRef deterministically before
    // the loop runs.
    JSSynchronousGarbageCollectForDebugging(global_.GetContext());
    // The loop starts at the current row, so all three names are read after the database object is
    // gone.
    EXPECT_EQ(ResultOf("var names = [];\n"
                       "while (!rs.EOF) { names.push(rs.GetValue(0)); rs.MoveNext(); }\n"
                       "var result = [collected.deref() === undefined, rs.IsOpen, names.join()].join('|');"),
              "true|true|one,two,three");
}

TEST_F(ZDatabaseTest, ClosingTheDatabaseClosesItsRecordSets) {
    // Closing the database closes its open record set, so IsOpen turns false and MoveNext returns
    // false. After rs.Close(), IsOpen reads undefined.
    EXPECT_EQ(ResultOf("var db = open(); var rs = db.Select('SELECT name FROM t');\n"
                       "var result = [rs.IsOpen, db.Close(), db.IsOpen, rs.IsOpen, rs.MoveNext()].join();\n"
                       "rs.Close(); result += '|' + rs.IsOpen;"),
              "true,true,false,false,false|undefined");
}

} // namespace
} // namespace scripthost_test
