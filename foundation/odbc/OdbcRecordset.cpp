/*
 * Drives one ODBC statement as a record set. Open allocates and configures the statement, executes
 * the SQL, describes the columns, probes whether the cursor scrolls, binds the columns and moves
 * to the first row. Every driver return code passes through Diagnose, which overwrites record_,
 * and each later step tests record_'s code to decide whether to go on. A set whose probe fetch of
 * the last row fails is marked forward-only and keeps the driver's answer in scrollRefusal_.
 * MoveFirst, MoveLast, Update and Delete then hand back that answer instead of calling the driver.
 * Public calls hold lock_ through a local copy of the shared pointer, so the lock stays alive for
 * the whole call even if lock_ is reassigned meanwhile.
 */
#include "foundation/odbc/OdbcRecordset.h"

#include "foundation/odbc/OdbcApi.h"
#include "foundation/odbc/OdbcConnection.h"
#include "foundation/odbc/OdbcPlugin.h"
#include "platform/text/AnsiText.h"

#include <string>

namespace MRBOdbc {
namespace {

// Besides being returned, this is the code MoveNext stores in the record at the end of the data.
constexpr int kNoRow = 38;
// A driver's native error that asks to fetch the first row forward instead.
constexpr int32_t kFetchFirstUnsupported = 30033;

// ODBC passes integer statement attributes in the pointer argument itself, so the value is cast
// rather than pointed to.
SQLPOINTER IntegerAttribute(intptr_t value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

} // namespace

// Until a connection is set, the process-wide plugin is used; SetConnection replaces it with the
// connection's plugin.
COdbcRecordset::COdbcRecordset() : plugin_(&GetOdbcPlugin()) {}

COdbcRecordset::~COdbcRecordset() {
    CloseCursor();
    Close();
}

bool COdbcRecordset::Open(COdbcConnection* connection, const char* sql, int cursorType, int concurrency) {
    // The old cursor is closed before SetConnection, which may close the set on its previous
    // connection and adopt the new connection's lock.
    CloseCursor();
    SetConnection(connection);
    // The lock is taken only after SetConnection, so that it is the new connection's lock.
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    sql_ = sql;
    // The state is reset before the connection is checked, so a failed Open leaves the set at EOF
    // and not forward-only.
    SetPositioned(false, false);
    forwardOnly_ = false;
    onFirstRow_ = false;
    if (connection_ == nullptr || !connection_->IsConnected()) {
        return false;
    }
    record_.Reset();
    // The handle is reused across Opens; only the first Open, or one after Close, allocates it.
    if (statement_.GetHandle() == nullptr) {
        AllocStmt();
    }
    void* statement = statement_.GetHandle();
    const COdbcApi& api = plugin_->Api();
    // Each step runs only while record_ still holds 0, so the diagnostics of the first failure are
    // the ones kept.
    if (record_.GetCode() == 0) {
        Diagnose(api.SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, IntegerAttribute(cursorType), 0));
    }
    if (record_.GetCode() == 0) {
        Diagnose(api.SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY, IntegerAttribute(concurrency), 0));
    }
    // With an empty SQL string the statement is configured but not executed, and Open succeeds if
    // the configuration did.
    if (!sql_.IsEmpty() && record_.GetCode() == 0) {
        if (ExecDirect() == 0) {
            DescribeAndMoveFirst();
        }
        // On failure the SQL text is attached to the record as its details.
        if (record_.GetCode() != 0) {
            record_.SetDetails(sql_.c_str());
        }
    }
    open_ = record_.GetCode() == 0;
    return open_;
}

// Each attribute is set only if the ones before it succeeded. The row status goes to rowStatus_,
// whose address the driver keeps. Alloc has already reset record_ and, on failure, filled it from
// the connection's diagnostics.
int32_t COdbcRecordset::AllocStmt() {
    if (!statement_.Alloc(*plugin_, connection_->GetConnectionHandle(), &record_)) {
        return record_.GetCode();
    }
    void* statement = statement_.GetHandle();
    const COdbcApi& api = plugin_->Api();
    Diagnose(api.SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, IntegerAttribute(SQL_BIND_BY_COLUMN), 0));
    if (record_.GetCode() == 0) {
        Diagnose(api.SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(1), 0));
    }
    if (record_.GetCode() == 0) {
        Diagnose(api.SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, &rowStatus_, 0));
    }
    return record_.GetCode();
}

int32_t COdbcRecordset::ExecDirect() {
    // The SQL is held in the ANSI code page and is converted to UTF-8 for the narrow entry point.
    // The const is dropped only because the ODBC prototype takes a non-const pointer.
    const std::string text = platform::AnsiToUtf8(sql_.c_str());
    return Diagnose(plugin_->Api().SQLExecDirectA(
        statement_.GetHandle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS));
}

bool COdbcRecordset::DescribeAndMoveFirst() {
    void* statement = statement_.GetHandle();
    if (fields_.Describe(*plugin_, statement, &record_) != 0) {
        return false;
    }
    // The last row is fetched only to learn whether the cursor scrolls, before the columns are bound:
    // some drivers fill the whole of a bound buffer at every fetch, and a text column's is large.
    int rc = Fetch(SQL_FETCH_LAST);
    // SQL_NO_DATA means an empty result that still scrolls; any other failure means the driver
    // refused to scroll.
    const bool scrolls = Succeeded(static_cast<SQLRETURN>(rc)) || rc == SQL_NO_DATA;
    if (scrolls) {
        // For success or the end of the data, Diagnose leaves record_ reset with code 0.
        Diagnose(rc);
    } else {
        // The driver cannot scroll this result: it is read forward from here on, starting on the first
        // row.
        plugin_->GetDiagnostics(rc, SQL_HANDLE_STMT, statement, scrollRefusal_);
        forwardOnly_ = true;
        record_.Reset();
    }
    if (record_.GetCode() != 0 || fields_.Bind(*plugin_, statement, &record_) != 0) {
        return false;
    }
    // After the probe, a scrolling cursor sits on the last row, so MoveFirst brings it back.
    if (scrolls) {
        Diagnose(MoveFirst());
        return record_.GetCode() == 0;
    }
    // A forward-only cursor has not moved, so the next fetch gives the first row. onFirstRow_ then
    // lets MoveFirst succeed without a fetch until some other move happens.
    rc = Fetch(SQL_FETCH_NEXT);
    const bool onRow = Succeeded(static_cast<SQLRETURN>(rc));
    // An empty result leaves the set at EOF with the end of the data reached.
    SetPositioned(onRow, rc == SQL_NO_DATA);
    onFirstRow_ = onRow;
    return Diagnose(rc) == 0;
}

int COdbcRecordset::MoveFirst() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    if (forwardOnly_) {
        // The set is still on the first row, so no fetch is needed.
        if (onFirstRow_) {
            record_.Reset();
            SetPositioned(true, false);
            return 0;
        }
        SetPositioned(false, false);
        return RefuseScrolling();
    }
    int rc = Fetch(SQL_FETCH_FIRST);
    // When the driver answers with this native error, a forward fetch is made instead, and the
    // record then holds that fetch's diagnostics.
    if (Diagnose(rc) == kFetchFirstUnsupported) {
        rc = Fetch(SQL_FETCH_NEXT);
        Diagnose(rc);
    }
    if (Succeeded(static_cast<SQLRETURN>(rc))) {
        SetPositioned(true, false);
        return 0;
    }
    SetPositioned(false, rc == SQL_NO_DATA);
    // For example, with an empty result SQL_NO_DATA gives EOF, the end of the data and 38. Any
    // other failure gives -1 without the end of the data.
    return rc == SQL_NO_DATA ? kNoRow : -1;
}

int COdbcRecordset::MoveNext() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    // Any forward move leaves the first row, so MoveFirst on a forward-only set refuses from then
    // on.
    onFirstRow_ = false;
    const int rc = Fetch(SQL_FETCH_NEXT);
    const int32_t code = Diagnose(rc);
    if (Succeeded(static_cast<SQLRETURN>(rc))) {
        SetPositioned(true, false);
        return 0;
    }
    eof_ = true;
    endOfData_ = rc == SQL_NO_DATA;
    if (endOfData_) {
        // The record now holds a non-zero code with an empty message, so Update and Delete return
        // -1 until a later call resets the record.
        record_.Set(kNoRow, "", nullptr, nullptr);
        return kNoRow;
    }
    // Falls back to -1 when the failure left no code in the record.
    return code != 0 ? code : -1;
}

int COdbcRecordset::MoveLast() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    if (forwardOnly_) {
        SetPositioned(false, false);
        return RefuseScrolling();
    }
    const int rc = Fetch(SQL_FETCH_LAST);
    Diagnose(rc);
    const bool onRow = Succeeded(static_cast<SQLRETURN>(rc));
    SetPositioned(onRow, rc == SQL_NO_DATA);
    // A fetch that returned a warning still counts as being on the row and returns 0.
    return onRow ? 0 : -1;
}

int COdbcRecordset::Update() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    // A driver failure left in the record refuses the update. An earlier refusal of an update does
    // not, so the script can set the column and try again.
    if (record_.GetCode() != 0 && record_.GetCode() != kValueNotIntact) {
        return -1;
    }
    if (forwardOnly_) {
        return RefuseScrolling();
    }
    // The driver would write a cut value with its full length, reading past the buffer, and would
    // store a binary value as its text; the script sets such a column first, or uses a command.
    if (const COdbcField* field = fields_.FindFieldNotIntact()) {
        plx::CAStr message;
        message.Format(
            "Update refused: column \"%s\" holds a value that was cut, is binary or has characters "
            "the code page lacks; set it with SetValue first or use Execute.",
            field->GetName());
        // The refusal carries the SQL as its details, and -1 is returned without calling the
        // driver.
        record_.Set(kValueNotIntact, message.c_str(), nullptr, sql_.c_str());
        return -1;
    }
    // In SetPos, row number 0 applies the operation to the whole rowset, which here is the single
    // fetched row.
    return SetPos(SQL_UPDATE);
}

int COdbcRecordset::Delete() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    if (record_.GetCode() != 0 && record_.GetCode() != kValueNotIntact) {
        return -1;
    }
    if (forwardOnly_) {
        return RefuseScrolling();
    }
    return SetPos(SQL_DELETE);
}

// Only the cursor closes; the statement handle is kept for the next Open.
void COdbcRecordset::CloseCursor() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    open_ = false;
    SetPositioned(false, false);
    statement_.CloseCursor();
}

void COdbcRecordset::Close() {
    const std::shared_ptr<plx::CCritSect> held = lock_;
    plx::CCritSectLock lock(held.get());
    CloseCursor();
    statement_.Free();
    if (connection_ != nullptr) {
        // The connection drops this set. connection_ is cleared afterwards, so a second Close does
        // not detach again; lock_ is kept.
        connection_->DetachRecordset(this);
        connection_ = nullptr;
    }
}

void COdbcRecordset::SetConnection(COdbcConnection* connection) {
    if (connection == connection_) {
        return;
    }
    if (connection_ != nullptr) {
        // The statement was allocated on the old connection's handle, so leaving that connection
        // closes the set and frees the statement.
        Close();
    }
    connection_ = connection;
    if (connection_ != nullptr) {
        // The lock and plugin come from the new connection; a null connection keeps the old lock
        // and plugin.
        lock_ = connection_->GetLock();
        plugin_ = &connection_->GetPlugin();
        connection_->AttachRecordset(this);
    }
}

void COdbcRecordset::OnConnectionClose() {
    Close();
}

int COdbcRecordset::SetPos(int operation) {
    void* statement = statement_.GetHandle();
    const SQLRETURN rc = statement == nullptr
                             ? SQL_INVALID_HANDLE
                             : plugin_->Api().SQLSetPos(statement, 0, static_cast<SQLUSMALLINT>(operation),
                                                        SQL_LOCK_NO_CHANGE);
    // The raw return code is returned rather than the diagnosed code, so a warning comes back as
    // SQL_SUCCESS_WITH_INFO.
    Diagnose(rc);
    return rc;
}

int COdbcRecordset::Fetch(int orientation) {
    void* statement = statement_.GetHandle();
    if (statement == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    const SQLRETURN rc = plugin_->Api().SQLFetchScroll(statement, static_cast<SQLSMALLINT>(orientation), 0);
    // Every fetch, whatever its result, tells the fields that their values were replaced.
    fields_.OnFetched();
    return rc;
}

int32_t COdbcRecordset::Diagnose(int returnCode) {
    // Returns 0 for success, a warning or the end of the data, and the fixed invalid-handle code
    // when no statement exists.
    return plugin_->GetDiagnostics(returnCode, SQL_HANDLE_STMT, statement_.GetHandle(), record_);
}

void COdbcRecordset::SetPositioned(bool onRow, bool endOfData) {
    // On a row both EOF and BOF are false; off a row both are true.
    eof_ = !onRow;
    bof_ = !onRow;
    endOfData_ = endOfData;
}

int COdbcRecordset::RefuseScrolling() {
    // Copying the stored answer makes the record show the driver's original refusal each time.
    record_ = scrollRefusal_;
    return -1;
}

} // namespace MRBOdbc
