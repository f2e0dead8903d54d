#pragma once

#include "foundation/core/CritSect.h"
#include "foundation/core/ErrorInfo.h"
#include "foundation/odbc/OdbcPlugin.h"
#include "foundation/odbc/OdbcStmt.h"
#include "foundation/strings/AStr.h"

#include <cstdint>
#include <memory>
#include <set>

namespace MRBOdbc {

class COdbcRecordset;

// One connection to an ODBC data source, with a statement for commands and the record sets opened
// on it, which it closes when it closes. Failures leave the driver's diagnostics in the error record.
//
// Record sets may be closed from another thread (a script object's finalizer), so one lock guards
// the list of record sets and every ODBC call on the connection and on its record sets; it is
// recursive, and the plug-in's lock may be taken while it is held, never the other way round.
class COdbcConnection {
public:
    explicit COdbcConnection(COdbcPlugin& plugin = GetOdbcPlugin());
    ~COdbcConnection();
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    // Connects with a connection string (ANSI code page), never prompting: there is no window to
    // prompt from. After a success the string is the completed one that the driver returned.
    bool Open(const char* connectionString);
    bool IsConnected() const { return connected_; }
    // Runs a command: the number of rows it affected (-1 when the driver cannot tell), or -2 when not
    // connected or on failure.
    int64_t Execute(const char* sql);
    // Commits the connection's transaction; the record is not reset first.
    bool Commit();
    // Closes every record set on the connection and disconnects; idempotent.
    void Close();
    // Allocates the command statement unless it exists; the record's code.
    int32_t AllocStmt();

    void AttachRecordset(COdbcRecordset* recordset);
    void DetachRecordset(COdbcRecordset* recordset);

    const plx::CErrorInfo& GetErrorInfo() const { return record_; }
    const plx::CAStr& GetConnectionString() const { return connectionString_; }
    COdbcPlugin& GetPlugin() const { return plugin_; }
    void* GetConnectionHandle() const { return connection_; }
    // The lock of the connection, which its record sets share and keep.
    const std::shared_ptr<plx::CCritSect>& GetLock() const { return lock_; }

private:
    void FreeHandles();

    COdbcPlugin& plugin_;
    std::shared_ptr<plx::CCritSect> lock_ = std::make_shared<plx::CCritSect>();
    plx::CErrorInfo record_;
    plx::CAStr connectionString_;
    void* environment_ = nullptr;
    void* connection_ = nullptr;
    COdbcStmt statement_;
    bool connected_ = false;
    std::set<COdbcRecordset*> recordsets_;
};

} // namespace MRBOdbc
