#pragma once

#include "foundation/odbc/OdbcConnection.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>

// The native side of one script `ZDatabase` object: a connection to an ODBC data source and the
// outcome of the last operation, which scripts read back through `LastError`.
//
// The connection is shared with the record sets selected on it, so a database object that the
// collector finalizes while a script still reads one of its record sets drops only its own share.
class ZDatabasePrivate {
public:
    // The outcome of the last operation; `GetLastErrorText` turns it into the script's text.
    enum ErrorKind {
        kSuccess = 0,
        kOdbcError = 1,
        kSelectFailed = 2,
        kNotConnected = 3,
        kNotCreated = 4,
    };

    ZDatabasePrivate() = default;
    ZDatabasePrivate(const ZDatabasePrivate&) = delete;
    ZDatabasePrivate& operator=(const ZDatabasePrivate&) = delete;

    // Whether a connection exists and is connected; leaves the outcome of the last operation alone,
    // since scripts read it as a property.
    bool IsConnected() const;
    // Closes any earlier connection and connects with the connection string (ANSI code page).
    bool Open(const char* connectionString);
    // Disconnects, closing the record sets selected on the connection; false when not connected.
    bool Close();
    // Runs a command and commits: the rows it affected (-1 when the driver cannot tell), or -2.
    int64_t Execute(const char* sql);
    // A new `ZRecordSet` object of the statement's rows, or null when not connected.
    JSValueRef Select(JSContextRef context, const char* sql, int cursorType, int concurrency);

    int GetErrorKind() const { return errorKind_; }
    void SetErrorKind(int errorKind) { errorKind_ = errorKind; }
    const char* GetLastErrorText() const;

    const std::shared_ptr<MRBOdbc::COdbcConnection>& GetConnection() const { return connection_; }

private:
    std::shared_ptr<MRBOdbc::COdbcConnection> connection_;
    int errorKind_ = kSuccess;
};
