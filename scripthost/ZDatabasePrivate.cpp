/*
 * Implements ZDatabasePrivate. Open, Close, Execute and Select each reset the error kind to
 * success and then record the kind of any failure, so GetLastErrorText describes the latest of
 * these calls. The connection lives in a shared_ptr that is also handed to each record set Select
 * creates.
 */
#include "scripthost/ZDatabasePrivate.h"

#include "scripthost/ZRecordSetClass.h"

#include <cstring>

bool ZDatabasePrivate::IsConnected() const {
    return connection_ != nullptr && connection_->IsConnected();
}

bool ZDatabasePrivate::Open(const char* connectionString) {
    // Closing first ends any earlier connection; the not-connected kind Close may set is
    // overwritten on the next line.
    Close();
    errorKind_ = kSuccess;
    // Each Open creates a new connection object, so record sets from an earlier connection keep
    // the old one.
    connection_ = std::make_shared<MRBOdbc::COdbcConnection>();
    // Never a window to prompt from: a connection string the driver rejects fails at once.
    if (!connection_->Open(connectionString)) {
        // The connection object stays for its error text.
        errorKind_ = kOdbcError;
        return false;
    }
    return true;
}

bool ZDatabasePrivate::Close() {
    errorKind_ = kSuccess;
    const bool connected = IsConnected();
    if (connected) {
        connection_->Close();
    } else {
        errorKind_ = kNotConnected;
    }
    // The connection is dropped even when not connected, so one left behind by a failed Open goes
    // too, along with its error text.
    connection_.reset();
    return connected;
}

int64_t ZDatabasePrivate::Execute(const char* sql) {
    errorKind_ = kSuccess;
    if (!IsConnected()) {
        errorKind_ = kNotConnected;
        return -2;
    }
    const int64_t rows = connection_->Execute(sql);
    // A count below -1 is a driver failure. Success also needs the commit, so a command whose
    // commit fails reports -2.
    if (rows >= -1 && connection_->Commit()) {
        return rows;
    }
    errorKind_ = kOdbcError;
    return -2;
}

JSValueRef ZDatabasePrivate::Select(JSContextRef context, const char* sql, int cursorType, int concurrency) {
    errorKind_ = kSuccess;
    if (!IsConnected()) {
        errorKind_ = kNotConnected;
        // A JavaScript null, so the script sees null.
        return JSValueMakeNull(context);
    }
    bool opened = false;
    const JSValueRef recordSet =
        CreateZRecordSetObject(context, connection_, sql, cursorType, concurrency, opened);
    // Both tests can apply; kNotCreated is set last and wins when the record set is null.
    if (!opened) {
        errorKind_ = kSelectFailed;
    }
    if (JSValueIsNull(context, recordSet)) {
        errorKind_ = kNotCreated;
    }
    return recordSet;
}

const char* ZDatabasePrivate::GetLastErrorText() const {
    switch (errorKind_) {
    case kSuccess:
        return "Success.";
    case kOdbcError:
        // After Close there is no connection, so an ODBC kind has no driver message to read.
        if (connection_ == nullptr) {
            return "Critical ODBC Error.";
        }
        if (connection_->GetErrorInfo().GetCode() != 0) {
            return connection_->GetErrorInfo().GetMessage();
        }
        // An ODBC failure that carries no error code falls back to the C runtime's description of
        // error number 0.
        return strerrordesc_np(0);
    case kSelectFailed:
        return "Select failed. Please check out ZRecordSet.LastError for a detailed error descritpion!";
    case kNotConnected:
        return "No Database connection established.";
    case kNotCreated:
        return "Critical Error.";
    default:
        return "Unknown error.";
    }
}
