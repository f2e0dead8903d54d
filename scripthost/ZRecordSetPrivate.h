#pragma once

#include "foundation/odbc/OdbcConnection.h"
#include "foundation/odbc/OdbcRecordset.h"
#include "foundation/strings/AStr.h"

#include <memory>

// The native side of one script `ZRecordSet` object: the rows of one statement, opened when it is
// made. It keeps a share of its connection, so the rows stay readable after the database object that
// selected them is gone; closing that database still closes the record set.
class ZRecordSetPrivate {
public:
    ZRecordSetPrivate(std::shared_ptr<MRBOdbc::COdbcConnection> connection, const char* sql, int cursorType,
                      int concurrency);
    ZRecordSetPrivate(const ZRecordSetPrivate&) = delete;
    ZRecordSetPrivate& operator=(const ZRecordSetPrivate&) = delete;

    bool HasError() const { return recordset_.GetErrorInfo().GetCode() != 0; }
    bool IsOpen() const { return recordset_.IsOpen(); }
    bool IsEOF() const { return recordset_.IsEOF(); }
    // -1 until the record set opened, then its number of columns.
    int GetFieldCount() const { return fieldCount_; }

    // True when the row was reached or the data really ended; a fetch error is false.
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool Update();
    bool Delete();

    // For 0 <= index < the field count: the column's name or value (null for SQL NULL) and true;
    // otherwise nothing is assigned and the result is false.
    bool GetFieldName(int index, plx::CAStr& name);
    bool GetValueByIndex(int index, plx::CAStr& value);
    // The value of the named column, empty for SQL NULL; found tells whether the column exists.
    void GetValueByName(const char* name, plx::CAStr& value, bool& found);
    // Writes into the column's buffer; Update sends it. A missing column is ignored.
    void SetValueByIndex(int index, const char* text);
    void SetValueByName(const char* name, const char* text);

    const char* GetLastErrorText() const;

private:
    bool IsFieldIndex(int index) const { return index >= 0 && index < fieldCount_; }
    bool MoveSucceeded(int result) const { return result == 0 || recordset_.IsEndOfData(); }

    // Declared first, so the record set closes before the share goes.
    std::shared_ptr<MRBOdbc::COdbcConnection> connection_;
    MRBOdbc::COdbcRecordset recordset_;
    int fieldCount_ = -1;
};
