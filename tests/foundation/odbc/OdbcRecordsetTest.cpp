/*
 * Tests COdbcRecordset over a SQLite ODBC connection: reading columns as the driver's text, moving
 * between rows, finding fields by name, writing the current row with Update and Delete, and how
 * end of data, fetch errors and a closed connection are reported. SetUp opens connection_ and
 * creates table kinds with one row that has a value in every column and one row that has only its
 * id, so values and SQL NULL can both be checked. Run, Open, Row and Query wrap the calls and
 * report the statement and the driver's message when one fails. The cursor and concurrency
 * constants are the plain integers scripts pass to Open.
 */
#include "foundation/odbc/OdbcRecordset.h"
#include "foundation/odbc/OdbcConnection.h"
#include "tests/support/SqliteDataSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using MRBOdbc::COdbcConnection;
using MRBOdbc::COdbcField;
using MRBOdbc::COdbcRecordset;
using testing::ElementsAre;
using testing::HasSubstr;

// ODBC's cursor types and concurrency modes, as scripts pass them.
constexpr int kForwardOnly = 0;
constexpr int kStatic = 3;
constexpr int kReadOnly = 1;
constexpr int kLock = 2;
// What MoveNext and MoveFirst return, and what the error code holds, when no row is left to fetch.
constexpr int kNoRow = 38;

class OdbcRecordsetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection_.Open(source_.ConnectionString().c_str()))
            << connection_.GetErrorInfo().GetMessage();
        // Declared types give each column its own kind, such as VARCHAR(2), REAL, DATE, TIMESTAMP
        // and BLOB, for the reading and writing tests.
        Run("CREATE TABLE kinds(id INTEGER PRIMARY KEY, code VARCHAR(2), note TEXT, amount REAL, day DATE,"
            " at TIMESTAMP, data BLOB)");
        Run("INSERT INTO kinds VALUES(1, 'ab', 'text', 3, '2024-01-02', '2024-01-02 12:34:56.789', "
            "X'00FF10')");
        // Every column but id is left NULL.
        Run("INSERT INTO kinds(id) VALUES(2)");
    }

    void Run(const char* sql) {
        // Execute returns -2 on failure and a row count otherwise, so any negative result fails.
        // An ASSERT in a helper returns only from the helper, and the calling test carries on.
        ASSERT_GE(connection_.Execute(sql), 0) << sql << connection_.GetErrorInfo().GetMessage();
    }
    // Defaults to a static, read-only set, which the scrolling tests rely on.
    void Open(COdbcRecordset& recordset, const char* sql, int cursorType = kStatic,
              int concurrency = kReadOnly) {
        ASSERT_TRUE(recordset.Open(&connection_, sql, cursorType, concurrency))
            << sql << recordset.GetErrorInfo().GetMessage();
    }
    // The values of the current row, "NULL" for SQL NULL.
    static std::vector<std::string> Row(COdbcRecordset& recordset) {
        std::vector<std::string> values;
        for (int i = 0; i < recordset.GetFields().GetCount(); ++i) {
            // GetValue gives a null pointer for SQL NULL, which Row turns into "NULL".
            const char* value = recordset.GetField(i).GetValue();
            values.emplace_back(value != nullptr ? value : "NULL");
        }
        return values;
    }
    // The first column of the first row of a query.
    std::string Query(const char* sql) {
        COdbcRecordset recordset;
        Open(recordset, sql);
        // A query with no columns also gives "NULL" rather than reading field 0.
        const char* value = recordset.GetFields().GetCount() > 0 ? recordset.GetField(0).GetValue() : nullptr;
        return value != nullptr ? value : "NULL";
    }

    testing_support::SqliteDataSource source_;
    COdbcConnection connection_;
};

TEST_F(OdbcRecordsetTest, ReadsEveryColumnAsTheDriversTextUpToTheEnd) {
    COdbcRecordset recordset;
    Open(recordset, "SELECT * FROM kinds ORDER BY id");
    EXPECT_TRUE(recordset.IsOpen());
    EXPECT_FALSE(recordset.IsEOF());
    EXPECT_EQ(recordset.GetErrorInfo().GetCode(), 0);
    // Values are the driver's text: the REAL 3 reads as "3.0" and the BLOB reads as an X'..'
    // literal.
    EXPECT_THAT(Row(recordset),
                ElementsAre("1", "ab", "text", "3.0", "2024-01-02", "2024-01-02 12:34:56.789", "X'00FF10'"));

    ASSERT_EQ(recordset.MoveNext(), 0);
    EXPECT_THAT(Row(recordset), ElementsAre("2", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"));
    EXPECT_TRUE(recordset.GetField(1).IsNull());
    EXPECT_FALSE(recordset.GetField(0).IsNull());

    // Fetching past the last row gives kNoRow, sets both EOF and end of data, and leaves kNoRow as
    // the error code.
    EXPECT_EQ(recordset.MoveNext(), kNoRow);
    EXPECT_TRUE(recordset.IsEOF());
    EXPECT_TRUE(recordset.IsEndOfData());
    EXPECT_EQ(recordset.GetErrorInfo().GetCode(), kNoRow);

    // A static set can still move to the last and first rows after reaching the end, and moving
    // clears EOF.
    EXPECT_EQ(recordset.MoveLast(), 0);
    EXPECT_EQ(recordset.GetField(0).GetValue(), std::string("2"));
    EXPECT_EQ(recordset.MoveFirst(), 0);
    EXPECT_EQ(recordset.GetField(0).GetValue(), std::string("1"));
    EXPECT_FALSE(recordset.IsEOF());
}

TEST_F(OdbcRecordsetTest, FindsColumnsByNameWithoutRegardToCase) {
    COdbcRecordset recordset;
    // Two columns differ only in case, v and V, so a search in either case finds the first of
    // them.
    Open(recordset, "SELECT id AS v, note, code AS V FROM kinds WHERE id = 1");
    EXPECT_EQ(recordset.FindField("NOTE"), &recordset.GetField(1));
    EXPECT_EQ(recordset.FindField("v"), &recordset.GetField(0));
    EXPECT_EQ(recordset.FindField("V"), &recordset.GetField(0));
    // GetName keeps the alias as the query wrote it.
    EXPECT_STREQ(recordset.GetField(2).GetName(), "V");
    EXPECT_EQ(recordset.FindField("missing"), nullptr);
    EXPECT_EQ(&recordset.GetFieldByName("Note"), &recordset.GetField(1));
    // GetFieldByName throws an int when no column matches, where FindField returns null.
    EXPECT_THROW(recordset.GetFieldByName("missing"), int);
}

TEST_F(OdbcRecordsetTest, AResultWithoutRowsOpensAtTheEnd) {
    COdbcRecordset recordset;
    // With no rows the set still opens and describes all seven columns, but it starts at EOF.
    Open(recordset, "SELECT * FROM kinds WHERE id < 0");
    EXPECT_TRUE(recordset.IsOpen());
    EXPECT_TRUE(recordset.IsEOF());
    EXPECT_EQ(recordset.GetFields().GetCount(), 7);
    EXPECT_EQ(recordset.MoveFirst(), kNoRow);
    // On an empty set MoveFirst reports kNoRow, while MoveLast fails with -1.
    EXPECT_EQ(recordset.MoveLast(), -1);
    EXPECT_TRUE(recordset.IsEndOfData());
}

TEST_F(OdbcRecordsetTest, AFailingStatementDoesNotOpenAndKeepsItsText) {
    COdbcRecordset recordset;
    // A statement that fails leaves the set closed, with the driver's HY000 diagnostic in the
    // message and the SQL text in the details.
    EXPECT_FALSE(recordset.Open(&connection_, "SELECT * FROM missing_table", kStatic, kReadOnly));
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_THAT(recordset.GetErrorInfo().GetMessage(), HasSubstr("\nHY000: "));
    EXPECT_STREQ(recordset.GetErrorInfo().GetDetails().c_str(), "SELECT * FROM missing_table");
}

TEST_F(OdbcRecordsetTest, SetValueKeepsTheDisplaySizeInCharacters) {
    COdbcRecordset recordset;
    Open(recordset, "SELECT code FROM kinds WHERE id = 1");
    COdbcField& code = recordset.GetField(0);
    code.SetValue("xyz");
    // code is VARCHAR(2), so SetValue cuts "xyz" to its first two characters.
    EXPECT_STREQ(code.GetValue(), "xy");
    // Characters, not bytes: each of these is two bytes in the driver's UTF-8.
    code.SetValue("\xE4\xF6\xFC");
    EXPECT_STREQ(code.GetValue(), "\xE4\xF6");
    // A null value gives empty text, not SQL NULL.
    code.SetValue(nullptr);
    EXPECT_STREQ(code.GetValue(), "");
    EXPECT_FALSE(code.IsNull());
}

TEST_F(OdbcRecordsetTest, ClosingTheConnectionClosesItsRecordSets) {
    COdbcRecordset first;
    COdbcRecordset second;
    Open(first, "SELECT id FROM kinds");
    Open(second, "SELECT note FROM kinds");
    // Closing the connection closes every set opened on it.
    connection_.Close();
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsEOF());
    EXPECT_NE(first.MoveNext(), 0);
    // A set closed this way is at EOF but not at end of data, and it refuses both MoveNext and
    // Update.
    EXPECT_FALSE(first.IsEndOfData());
    EXPECT_EQ(first.Update(), -1);
}

TEST_F(OdbcRecordsetTest, TextIsStoredAsUtf8AndReadAsAnsiWhateverTheLocale) {
    Run("CREATE TABLE texts(id INTEGER PRIMARY KEY, v TEXT)");
    // setlocale returns a pointer to storage the next call may overwrite, so the old locale is
    // copied into a string before it changes.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        Run("DELETE FROM texts");
        // The same bytes go in under each locale.
        Run("INSERT INTO texts VALUES(1, '\xE4\xF6\xFC\x80')");
        // The stored bytes, shown by hex(), must be the same in both locales.
        EXPECT_EQ(Query("SELECT hex(v) FROM texts"), "C3A4C3B6C3BCE282AC") << locale;
        // Using the same bytes in the WHERE clause finds the row, and reading it back returns the
        // bytes that were sent.
        EXPECT_EQ(Query("SELECT v FROM texts WHERE v = '\xE4\xF6\xFC\x80'"), "\xE4\xF6\xFC\x80") << locale;
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST_F(OdbcRecordsetTest, UpdateAndDeleteWriteTheCurrentRow) {
    Run("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)");
    Run("INSERT INTO items VALUES(1, 'one', 1), (2, 'two', 2), (3, 'three', 3)");
    COdbcRecordset recordset;
    // Opened with kLock so the set can write the current row back.
    Open(recordset, "SELECT * FROM items ORDER BY id", kStatic, kLock);
    recordset.GetFieldByName("name").SetValue("\xFCno");
    recordset.GetFieldByName("qty").SetValue("10");
    // Update writes the changed fields of the current row, here row 1.
    EXPECT_EQ(recordset.Update(), 0) << recordset.GetErrorInfo().GetMessage();
    ASSERT_EQ(recordset.MoveNext(), 0);
    // Delete removes the current row, which is row 2 after MoveNext.
    EXPECT_EQ(recordset.Delete(), 0) << recordset.GetErrorInfo().GetMessage();
    // The set is closed before Query reads the table through another set.
    recordset.Close();

    EXPECT_EQ(Query("SELECT group_concat(id || ':' || name || ':' || qty, ',') FROM items"),
              "1:\xFCno:10,3:three:3");
}

TEST_F(OdbcRecordsetTest, UpdateRefusesValuesItWouldNotWriteBackIntact) {
    // Each refused case is a value that would not read back the same as stored: a code longer than
    // its declared two characters, a note made with char(937), and row 1's BLOB.
    Run("INSERT INTO kinds(id, code) VALUES(3, 'abcdefghijk')");
    Run("INSERT INTO kinds(id, note) VALUES(4, char(937))");
    struct Case {
        int id;
        const char* column;
    };
    for (const Case& refused : {Case{3, "code"}, Case{4, "note"}, Case{1, "data"}}) {
        const std::string where = " FROM kinds WHERE id = " + std::to_string(refused.id);
        // A hex snapshot of every column of the row, taken before and after, shows that a refused
        // Update writes nothing.
        const std::string stored = "SELECT hex(id) || hex(code) || hex(note) || hex(amount) || hex(day) ||"
                                   " hex(at) || hex(data)" +
                                   where;
        const std::string before = Query(stored.c_str());
        COdbcRecordset recordset;
        Open(recordset, ("SELECT *" + where).c_str(), kStatic, kLock);
        // Update with no field changed is refused with -1 and kValueNotIntact, and the message
        // names the column in double quotes.
        EXPECT_EQ(recordset.Update(), -1) << refused.column;
        EXPECT_EQ(recordset.GetErrorInfo().GetCode(), COdbcRecordset::kValueNotIntact);
        EXPECT_THAT(recordset.GetErrorInfo().GetMessage(),
                    HasSubstr(std::string("column \"") + refused.column + "\""));
        EXPECT_EQ(Query(stored.c_str()), before) << refused.column;

        recordset.GetFieldByName(refused.column).SetValue("zz");
        // Once the column has been given a new value, the same Update succeeds.
        EXPECT_EQ(recordset.Update(), 0) << refused.column << recordset.GetErrorInfo().GetMessage();
        recordset.Close();
        EXPECT_EQ(Query(("SELECT " + std::string(refused.column) + where).c_str()), "zz");
    }
}

TEST_F(OdbcRecordsetTest, AForwardOnlySetReadsForwardAndRefusesToScroll) {
    COdbcRecordset recordset;
    // A forward-only set is still positioned on its first row after Open.
    Open(recordset, "SELECT id FROM kinds ORDER BY id", kForwardOnly);
    EXPECT_EQ(recordset.GetField(0).GetValue(), std::string("1"));
    // MoveFirst on the first row succeeds without moving, but MoveLast fails with "wrong fetch
    // direction".
    EXPECT_EQ(recordset.MoveFirst(), 0);
    EXPECT_EQ(recordset.GetField(0).GetValue(), std::string("1"));
    EXPECT_EQ(recordset.MoveLast(), -1);
    EXPECT_THAT(recordset.GetErrorInfo().GetMessage(), HasSubstr("wrong fetch direction"));

    // The same recordset object is opened again, starting from the first row.
    ASSERT_TRUE(recordset.Open(&connection_, "SELECT id FROM kinds ORDER BY id", kForwardOnly, kReadOnly));
    ASSERT_EQ(recordset.MoveNext(), 0);
    EXPECT_EQ(recordset.GetField(0).GetValue(), std::string("2"));
    // Past the first row a forward-only set can no longer return to it, and Update is refused with
    // the same message.
    EXPECT_EQ(recordset.MoveFirst(), -1);
    EXPECT_EQ(recordset.Update(), -1);
    EXPECT_THAT(recordset.GetErrorInfo().GetMessage(), HasSubstr("wrong fetch direction"));
    EXPECT_EQ(recordset.MoveNext(), kNoRow);
    EXPECT_TRUE(recordset.IsEndOfData());
}

TEST_F(OdbcRecordsetTest, AFetchErrorIsNotTheEndOfTheData) {
    COdbcConnection stepping;
    // A separate connection opened with the extra StepAPI=1 option, on which the error below
    // appears during a fetch rather than at Open.
    ASSERT_TRUE(stepping.Open(source_.ConnectionString("StepAPI=1").c_str()));
    Run("INSERT INTO kinds(id) VALUES(3), (4)");
    COdbcRecordset recordset;
    // The absolute value of the smallest 64-bit integer does not fit, so the row with id 3 fails
    // with an integer overflow while the rows before it read normally.
    ASSERT_TRUE(recordset.Open(&stepping,
                               "SELECT CASE WHEN id = 3 THEN abs(-9223372036854775807 - 1) ELSE id END AS v"
                               " FROM kinds ORDER BY id",
                               kForwardOnly, kReadOnly))
        << recordset.GetErrorInfo().GetMessage();
    // Open is on id 1 and this moves to id 2; the next fetch reaches id 3.
    ASSERT_EQ(recordset.MoveNext(), 0);
    const int result = recordset.MoveNext();
    EXPECT_NE(result, 0);
    EXPECT_NE(result, kNoRow);
    EXPECT_TRUE(recordset.IsEOF());
    // A fetch error sets EOF but not end of data, and its result is neither 0 nor kNoRow, so
    // callers can tell an error from the end.
    EXPECT_FALSE(recordset.IsEndOfData());
    EXPECT_THAT(recordset.GetErrorInfo().GetMessage(), HasSubstr("integer overflow"));
}

} // namespace
