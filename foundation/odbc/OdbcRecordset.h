#pragma once

#include "foundation/core/CritSect.h"
#include "foundation/core/ErrorInfo.h"
#include "foundation/odbc/OdbcFields.h"
#include "foundation/odbc/OdbcStmt.h"
#include "foundation/strings/AStr.h"

#include <cstdint>
#include <memory>

namespace MRBOdbc {

class COdbcConnection;
class COdbcPlugin;

// The rows of one statement on a connection, one at a time, every column bound as text. The driver
// writes the row status through its address, so a record set never moves.
//
// A driver that cannot scroll (a forward-only cursor, or a scrollable request answered with a
// forward-only one) refuses to fetch the last row; the record set then reads forward only, and
// MoveFirst away from the first row, MoveLast, Update and Delete fail with the driver's answer.
class COdbcRecordset {
public:
    // The code of an update refused because a value would not be written back as it was fetched.
    // It leaves the row as it was, so unlike a driver's failure it does not refuse the next update.
    static constexpr int32_t kValueNotIntact = -3;

    COdbcRecordset();
    ~COdbcRecordset();
    COdbcRecordset(const COdbcRecordset&) = delete;
    COdbcRecordset& operator=(const COdbcRecordset&) = delete;

    // Runs sql (ANSI code page) on the connection with ODBC's cursor type and concurrency codes, as
    // given, and moves to the first row. A result without rows opens at EOF.
    bool Open(COdbcConnection* connection, const char* sql, int cursorType, int concurrency);
    bool IsOpen() const { return open_; }
    bool IsEOF() const { return eof_; }
    // Whether the last move met the real end of the data, which an error never is.
    bool IsEndOfData() const { return endOfData_; }

    // 0, 38 when there is no row, -1 on error.
    int MoveFirst();
    // 0; 38 with EOF at the end of the data; on error EOF and the record's code, or -1.
    int MoveNext();
    // 0, or -1 with EOF (also for a result without rows).
    int MoveLast();
    // Writes the current row from the bound buffers, or deletes it: the ODBC return code, -1 when
    // the record holds an error or the update is refused.
    int Update();
    int Delete();

    void CloseCursor();
    // Closes the cursor, frees the statement and leaves the connection.
    void Close();
    void SetConnection(COdbcConnection* connection);
    // The connection closes; called by it.
    void OnConnectionClose();

    COdbcFields& GetFields() { return fields_; }
    COdbcField& GetField(int index) { return fields_.GetField(index); }
    COdbcField* FindField(const char* name) { return fields_.FindField(name); }
    COdbcField& GetFieldByName(const char* name) { return fields_.GetFieldByName(name); }
    const plx::CErrorInfo& GetErrorInfo() const { return record_; }

private:
    int32_t AllocStmt();
    int32_t ExecDirect();
    bool DescribeAndMoveFirst();
    int SetPos(int operation);
    // One fetch in the given direction; a statement that is gone answers SQL_INVALID_HANDLE.
    int Fetch(int orientation);
    int32_t Diagnose(int returnCode);
    void SetPositioned(bool onRow, bool endOfData);
    // A forward-only set refuses to scroll: the driver's answer to the fetch of the last row.
    int RefuseScrolling();

    COdbcConnection* connection_ = nullptr;
    COdbcPlugin* plugin_ = nullptr;
    // The lock of the connection the record set was last opened on, kept after that connection
    // closed the set: a finalizer may close it on another thread while the connection still runs.
    std::shared_ptr<plx::CCritSect> lock_ = std::make_shared<plx::CCritSect>();
    plx::CErrorInfo record_;
    plx::CAStr sql_;
    COdbcStmt statement_;
    uint16_t rowStatus_ = 0;
    bool open_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool endOfData_ = false;
    bool forwardOnly_ = false;
    bool onFirstRow_ = false;
    plx::CErrorInfo scrollRefusal_;
    COdbcFields fields_;
};

} // namespace MRBOdbc
