// The ODBC access library against bare driver-manager calls on the same SQLite file (with
// SyncPragma=OFF, so the disk does not set the pace), in the same run: inserts through
// COdbcConnection::Execute against SQLExecDirect, key lookups through a record set (a new one per
// lookup, as ZDatabase.Select makes it, reading a TEXT column) against SQLExecDirect/SQLFetch, and
// the rate of ZDatabase.Execute from a script.
//
// The bare baseline links the driver manager, which the library itself binds at run time; nothing
// here includes the object model, whose types <sql.h> would clash with.
#include "foundation/odbc/OdbcConnection.h"
#include "foundation/odbc/OdbcRecordset.h"
#include "scripthost/ZJSGlobalObject.h"
#include "scripthost/ZJSGlobalObjectPrivate.h"

#include <sql.h>
#include <sqlext.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The number of seeded rows, and the row count the seeding INSERT must report. The literal 1000 in
// that INSERT has to match it, or the constructor throws.
constexpr int kLookupRows = 1000;
// Passed, with kReadOnly, as the third and fourth arguments of COdbcRecordset::Open in the lookup
// benchmark.
constexpr int kSnapshot = 3;
constexpr int kReadOnly = 1;

// A fresh database file with a table of kLookupRows rows, removed at the end of the run.
class BenchDatabase {
public:
    // Builds the database once. It creates a unique folder, makes a connection string for the
    // SQLite driver, creates the table and fills it. Any failure throws std::runtime_error, which
    // escapes from the first benchmark that calls Database().
    BenchDatabase() {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/odbc-bench-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, which is why the buffer itself becomes
        // folder_ afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create the bench folder");
        }
        folder_ = pattern;
        connectionString_ = std::string("Driver=") + SQLITE_ODBC_DRIVER +
                            ";Database=" + (folder_ / "bench.db").string() + ";SyncPragma=OFF";
        MRBOdbc::COdbcConnection connection;
        // The || chain short-circuits, so nothing executes on a connection that did not open. The
        // recursive query yields i = 1 to 1000, giving rows with id 1 and name 'item number 1' up
        // to id 1000.
        if (!connection.Open(connectionString_.c_str()) ||
            connection.Execute("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT)") < 0 ||
            connection.Execute(
                "INSERT INTO items WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                " WHERE i < 1000) SELECT i, 'item number ' || i FROM n") != kLookupRows) {
            throw std::runtime_error(std::string("cannot prepare the bench database: ") +
                                     connection.GetErrorInfo().GetMessage());
        }
    }
    // The error_code overload of remove_all is used so that a failed removal cannot throw out of a
    // destructor.
    ~BenchDatabase() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& ConnectionString() const { return connectionString_; }

private:
    std::filesystem::path folder_;
    std::string connectionString_;
};

// A function-local static, built on first use and destroyed at exit. Every benchmark shares this
// one file, so rows inserted by earlier benchmarks get ids above 1000 and are still there for
// later ones. Lookups only ask for ids 1 to 1000, so the extra rows do not affect them.
const BenchDatabase& Database() {
    static const BenchDatabase database;
    return database;
}

// A bare connection and statement of the driver manager.
class BareConnection {
public:
    // The handles are allocated in ODBC's required order: environment, then the ODBC 3 version
    // attribute, which must be set before any connection handle exists, then connection, then
    // statement. The single statement handle is reused by every iteration.
    BareConnection() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
        SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
        const std::string& text = Database().ConnectionString();
        SQLDriverConnect(connection_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_);
    }
    // Handles are released child before parent: statement, then disconnect, connection and
    // environment.
    ~BareConnection() {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    }
    // Copying is deleted because the destructor frees the handles; a copy would free them twice.
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    SQLHSTMT Statement() const { return statement_; }

private:
    SQLHENV environment_ = SQL_NULL_HANDLE;
    SQLHDBC connection_ = SQL_NULL_HANDLE;
    SQLHSTMT statement_ = SQL_NULL_HANDLE;
};

// Maps an iteration count onto a key from 1 to kLookupRows: iteration 0 gives id 1, 999 gives 1000
// and 1000 wraps back to 1. The key is written into the SQL text, so each lookup is a new
// statement text on both sides of the comparison.
std::string KeyLookup(int64_t iteration) {
    return "SELECT name FROM items WHERE id = " + std::to_string(iteration % kLookupRows + 1);
}

void InsertBare(benchmark::State& state) {
    const BareConnection bare;
    auto* insert =
        reinterpret_cast<SQLCHAR*>(const_cast<char*>("INSERT INTO items(name) VALUES('inserted')"));
    // Each iteration executes, reads the row count and closes the statement so the handle can
    // execute again. Passing rows to DoNotOptimize keeps the count from being discarded.
    for (auto _ : state) {
        SQLExecDirect(bare.Statement(), insert, SQL_NTS);
        SQLLEN rows = 0;
        SQLRowCount(bare.Statement(), &rows);
        SQLFreeStmt(bare.Statement(), SQL_CLOSE);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations());
}

void InsertThroughExecute(benchmark::State& state) {
    MRBOdbc::COdbcConnection connection;
    if (!connection.Open(Database().ConnectionString().c_str())) {
        state.SkipWithError(connection.GetErrorInfo().GetMessage());
        return;
    }
    for (auto _ : state) {
        // Execute is expected to report one affected row; anything else stops the benchmark with
        // the library's error message.
        if (connection.Execute("INSERT INTO items(name) VALUES('inserted')") != 1) {
            state.SkipWithError(connection.GetErrorInfo().GetMessage());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void LookupBare(benchmark::State& state) {
    const BareConnection bare;
    // 256 bytes is ample for names such as 'item number 1000'; indicator receives the fetched
    // length.
    SQLCHAR name[256];
    SQLLEN indicator = 0;
    for (auto _ : state) {
        // Inside the loop, iterations() counts the passes done so far, so successive lookups walk
        // keys 1, 2, 3 and so on.
        const std::string sql = KeyLookup(state.iterations());
        SQLExecDirect(bare.Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        SQLBindCol(bare.Statement(), 1, SQL_C_CHAR, name, sizeof name, &indicator);
        if (!SQL_SUCCEEDED(SQLFetch(bare.Statement()))) {
            state.SkipWithError("no row");
            break;
        }
        benchmark::DoNotOptimize(name);
        // Closing the cursor here frees the handle for the next SQLExecDirect; a failed fetch
        // leaves the loop before this line.
        SQLFreeStmt(bare.Statement(), SQL_CLOSE);
    }
    state.SetItemsProcessed(state.iterations());
}

void LookupThroughRecordset(benchmark::State& state) {
    MRBOdbc::COdbcConnection connection;
    if (!connection.Open(Database().ConnectionString().c_str())) {
        state.SkipWithError(connection.GetErrorInfo().GetMessage());
        return;
    }
    for (auto _ : state) {
        // A fresh record set each pass, destroyed at the end of the body, so opening and closing
        // it are part of the measured cost. IsEOF after Open means the key matched no row.
        MRBOdbc::COdbcRecordset recordset;
        const std::string sql = KeyLookup(state.iterations());
        if (!recordset.Open(&connection, sql.c_str(), kSnapshot, kReadOnly) || recordset.IsEOF()) {
            state.SkipWithError(recordset.GetErrorInfo().GetMessage());
            break;
        }
        benchmark::DoNotOptimize(recordset.GetField(0).GetValue());
    }
    state.SetItemsProcessed(state.iterations());
}

// A global object as the program makes one, with its script log off.
class BenchGlobalObject : public CZJSGlobalObject {};

// Opens the shared database once from script into the global variable db, outside the timed loop.
// Each timed Evaluate then runs kInsertsPerEvaluation inserts through ZDatabase.Execute.
void ScriptExecute(benchmark::State& state) {
    BenchGlobalObject global;
    global.Init(std::make_unique<CZJSGlobalObjectPrivate>());
    int errorLine = 0;
    plx::CAStr errorText;
    // The connection string is spliced into a single-quoted script literal.
    if (!global.Evaluate(
            ("var db = new ZDatabase(); db.Open('" + Database().ConnectionString() + "');").c_str(),
            errorLine, errorText)) {
        state.SkipWithError(errorText.c_str());
        return;
    }
    // Batching inserts spreads the cost of one Evaluate over many of them. Items processed are
    // multiplied to match, so 500 iterations report 50000 inserts.
    constexpr int kInsertsPerEvaluation = 100;
    const std::string loop = "for (var i = 0; i < " + std::to_string(kInsertsPerEvaluation) +
                             "; ++i) { if (db.Execute(\"INSERT INTO items(name) VALUES('scripted')\") != 1)"
                             " throw new Error(db.LastError); }";
    for (auto _ : state) {
        if (!global.Evaluate(loop.c_str(), errorLine, errorText)) {
            state.SkipWithError(errorText.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInsertsPerEvaluation);
}

} // namespace

// Every benchmark reports wall-clock time rather than the CPU time of the benchmark thread.
BENCHMARK(InsertBare)->UseRealTime();
BENCHMARK(InsertThroughExecute)->UseRealTime();
BENCHMARK(LookupBare)->UseRealTime();
BENCHMARK(LookupThroughRecordset)->UseRealTime();
BENCHMARK(ScriptExecute)->UseRealTime();

BENCHMARK_MAIN();
