/*
 * Opens, uses and closes one ODBC connection through the plug-in's table of driver manager
 * functions. Open allocates an environment, asks for ODBC 3 behaviour, allocates a connection
 * handle and connects. It stops at the first step that fails, leaving that step's diagnostics in
 * the record, and closes again so no half-made connection stays. Execute prepares, runs and counts
 * a command on the one command statement. Close tells each attached record set, then disconnects
 * and frees the handles. Every public method takes the shared recursive lock, so Open and
 * AllocStmt may call other locking methods while holding it.
 */
#include "foundation/odbc/OdbcConnection.h"

#include "foundation/odbc/OdbcApi.h"
#include "foundation/odbc/OdbcRecordset.h"
#include "platform/text/AnsiText.h"

#include <cstdio>
#include <string>
#include <utility>

namespace MRBOdbc {
namespace {

// Room for the completed connection string that the driver returns, NUL included.
constexpr SQLSMALLINT kCompletedStringRoom = 4096;
// Execute's failure value, kept apart from -1, which the driver gives when it cannot count the
// rows.
constexpr int64_t kFailed = -2;

} // namespace

COdbcConnection::COdbcConnection(COdbcPlugin& plugin) : plugin_(plugin) {}

COdbcConnection::~COdbcConnection() {
    Close();
}

bool COdbcConnection::Open(const char* connectionString) {
    plx::CCritSectLock lock(lock_.get());
    // Without the driver manager nothing is called: the record takes the plug-in's load error, and
    // the connection string as its details.
    if (!plugin_.IsAvailable()) {
        std::fputs("Warning: ODBC was not found. SQL support will be disabled.\n", stderr);
        plx::CAStr message;
        message.Format("ODBC was not found (%s). SQL support will be disabled.", plugin_.GetLoadErrorText());
        record_.Set(plugin_.GetLoadErrorCode(), message.c_str(), nullptr, connectionString);
        return false;
    }
    // Closing first lets a reopened connection release its old handles and record sets before new
    // ones are allocated.
    Close();
    connectionString_ = connectionString;
    const COdbcApi& api = plugin_.Api();
    SQLRETURN rc = api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    if (!Succeeded(rc)) {
        // Cleared so that FreeHandles never passes the failed output to SQLFreeHandle.
        environment_ = nullptr;
        plugin_.GetDiagnostics(rc, SQL_HANDLE_ENV, environment_, record_);
    } else {
        rc = api.SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)), 0);
        if (!Succeeded(rc)) {
            plugin_.GetDiagnostics(rc, SQL_HANDLE_ENV, environment_, record_);
        }
    }
    if (Succeeded(rc)) {
        rc = api.SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
        if (!Succeeded(rc)) {
            connection_ = nullptr;
            // The diagnostics come from the environment, because the connection handle was never
            // made.
            plugin_.GetDiagnostics(rc, SQL_HANDLE_ENV, environment_, record_);
        }
    }
    if (Succeeded(rc)) {
        // The driver receives UTF-8; a null connection string connects with an empty one.
        const std::string given = platform::AnsiToUtf8(connectionString != nullptr ? connectionString : "");
        SQLCHAR completed[kCompletedStringRoom] = {};
        SQLSMALLINT completedLength = 0;
        rc = api.SQLDriverConnectA(connection_, nullptr,
                                   reinterpret_cast<SQLCHAR*>(const_cast<char*>(given.c_str())), SQL_NTS,
                                   completed, kCompletedStringRoom, &completedLength, SQL_DRIVER_NOPROMPT);
        if (Succeeded(rc)) {
            connected_ = true;
            // A completed string cut by the buffer would connect elsewhere; the given one is kept then.
            if (completedLength < kCompletedStringRoom) {
                connectionString_ = platform::Utf8ToAnsi(reinterpret_cast<const char*>(completed)).c_str();
            }
        } else {
            plugin_.GetDiagnostics(rc, SQL_HANDLE_DBC, connection_, record_);
        }
    }
    // Close frees whichever handles were allocated; since connected_ is false it does not reset
    // the record, so the diagnostics stay, and the details become the given string.
    if (!connected_) {
        Close();
        record_.SetDetails(connectionString);
    }
    return connected_;
}

int64_t COdbcConnection::Execute(const char* sql) {
    plx::CCritSectLock lock(lock_.get());
    // Reset for each command, so after a success the record's code is 0.
    record_.Reset();
    if (!connected_) {
        return kFailed;
    }
    // A statement that cannot be allocated is a failure like any other; its code stays in the record.
    if (AllocStmt() != 0) {
        return kFailed;
    }
    const COdbcApi& api = plugin_.Api();
    void* statement = statement_.GetHandle();
    const std::string text = platform::AnsiToUtf8(sql != nullptr ? sql : "");
    SQLLEN rowCount = -1;
    const auto step = [&](SQLRETURN rc) {
        // A command that touches no row answers SQL_NO_DATA, which is no error.
        return Succeeded(rc) || plugin_.GetDiagnostics(rc, SQL_HANDLE_STMT, statement, record_) == 0;
    };
    // The chain stops at the first step that fails; rowCount is returned only when all three steps
    // pass.
    const bool succeeded =
        step(api.SQLPrepareA(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                             SQL_NTS)) &&
        step(api.SQLExecute(statement)) && step(api.SQLRowCount(statement, &rowCount));
    // The cursor is closed after success and failure alike, so the next command can reuse the
    // statement.
    statement_.CloseCursor();
    return succeeded ? rowCount : kFailed;
}

bool COdbcConnection::Commit() {
    plx::CCritSectLock lock(lock_.get());
    // Without a connection handle the record is filled by the plug-in's diagnostics for an invalid
    // handle.
    if (connection_ == nullptr) {
        plugin_.GetDiagnostics(SQL_INVALID_HANDLE, SQL_HANDLE_DBC, connection_, record_);
        return false;
    }
    const SQLRETURN rc = plugin_.Api().SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT);
    if (Succeeded(rc)) {
        return true;
    }
    plugin_.GetDiagnostics(rc, SQL_HANDLE_DBC, connection_, record_);
    return false;
}

void COdbcConnection::Close() {
    plx::CCritSectLock lock(lock_.get());
    // Each record set detaches itself as it closes, so the list is taken over first.
    for (COdbcRecordset* recordset : std::exchange(recordsets_, {})) {
        recordset->OnConnectionClose();
    }
    // The command statement is freed before the disconnect of the connection it was allocated on.
    statement_.Free();
    if (connected_) {
        plugin_.Api().SQLDisconnect(connection_);
        connected_ = false;
        // The record is reset only after a real disconnect, so a failed Open keeps its
        // diagnostics.
        record_.Reset();
    }
    FreeHandles();
}

void COdbcConnection::FreeHandles() {
    // The connection goes before the environment, on which it was allocated.
    if (connection_ != nullptr) {
        plugin_.Api().SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_ != nullptr) {
        plugin_.Api().SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
}

int32_t COdbcConnection::AllocStmt() {
    plx::CCritSectLock lock(lock_.get());
    record_.Reset();
    // Alloc reports through the freshly reset record, so its code is the result: 0 unless this
    // call reported a failure.
    statement_.Alloc(plugin_, connection_, &record_);
    return record_.GetCode();
}

void COdbcConnection::AttachRecordset(COdbcRecordset* recordset) {
    plx::CCritSectLock lock(lock_.get());
    // A set, so a record set attached twice has one entry and Close tells it once.
    recordsets_.insert(recordset);
}

void COdbcConnection::DetachRecordset(COdbcRecordset* recordset) {
    plx::CCritSectLock lock(lock_.get());
    recordsets_.erase(recordset);
}

} // namespace MRBOdbc
