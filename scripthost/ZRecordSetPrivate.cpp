/*
 * Wraps an ODBC record set for scripts: the constructor opens the statement at once, and the field
 * count it records on success bounds every index-based access. Moves, Update and Delete turn the
 * record set's integer results into booleans, and errors are read back from its error info.
 */
#include "scripthost/ZRecordSetPrivate.h"

#include <cstring>
#include <utility>

ZRecordSetPrivate::ZRecordSetPrivate(std::shared_ptr<MRBOdbc::COdbcConnection> connection, const char* sql,
                                     int cursorType, int concurrency)
    : connection_(std::move(connection)) {
    // When Open fails, fieldCount_ stays -1, so IsFieldIndex rejects every index; for index 0, the
    // test 0 < -1 is false.
    if (recordset_.Open(connection_.get(), sql, cursorType, concurrency)) {
        fieldCount_ = recordset_.GetFields().GetCount();
    }
}

bool ZRecordSetPrivate::MoveFirst() {
    return MoveSucceeded(recordset_.MoveFirst());
}

bool ZRecordSetPrivate::MoveLast() {
    return MoveSucceeded(recordset_.MoveLast());
}

bool ZRecordSetPrivate::MoveNext() {
    return MoveSucceeded(recordset_.MoveNext());
}

bool ZRecordSetPrivate::Update() {
    // Zero is the only success code.
    return recordset_.Update() == 0;
}

bool ZRecordSetPrivate::Delete() {
    return recordset_.Delete() == 0;
}

bool ZRecordSetPrivate::GetFieldName(int index, plx::CAStr& name) {
    if (!IsFieldIndex(index)) {
        return false;
    }
    name = recordset_.GetField(index).GetName();
    return true;
}

bool ZRecordSetPrivate::GetValueByIndex(int index, plx::CAStr& value) {
    if (!IsFieldIndex(index)) {
        return false;
    }
    value = recordset_.GetField(index).GetValue();
    return true;
}

void ZRecordSetPrivate::GetValueByName(const char* name, plx::CAStr& value, bool& found) {
    // Emptied first, so a SQL NULL or a missing column leaves no earlier text in value.
    value.Empty();
    MRBOdbc::COdbcField* field = recordset_.FindField(name);
    found = field != nullptr;
    if (found && !field->IsNull()) {
        value = field->GetValue();
    }
}

void ZRecordSetPrivate::SetValueByIndex(int index, const char* text) {
    if (IsFieldIndex(index)) {
        recordset_.GetField(index).SetValue(text);
    }
}

void ZRecordSetPrivate::SetValueByName(const char* name, const char* text) {
    if (MRBOdbc::COdbcField* field = recordset_.FindField(name)) {
        field->SetValue(text);
    }
}

const char* ZRecordSetPrivate::GetLastErrorText() const {
    if (HasError()) {
        return recordset_.GetErrorInfo().GetMessage();
    }
    // With no error, the C library's description of error number 0 is returned.
    return strerrordesc_np(0);
}
