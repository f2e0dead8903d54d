/*
 * Allocates, closes and frees one statement handle, keeping the plugin that allocated it so that
 * CloseCursor and Free call the same driver manager.
 */
#include "foundation/odbc/OdbcStmt.h"

#include "foundation/odbc/OdbcApi.h"
#include "foundation/odbc/OdbcPlugin.h"

namespace MRBOdbc {

COdbcStmt::~COdbcStmt() {
    Free();
}

bool COdbcStmt::Alloc(COdbcPlugin& plugin, void* connectionHandle, plx::CErrorInfo* record) {
    // An existing handle is kept, and true is returned without touching the record.
    if (handle_ != nullptr) {
        return true;
    }
    if (record != nullptr) {
        record->Reset();
    }
    plugin_ = &plugin;
    const SQLRETURN rc = plugin.Api().SQLAllocHandle(SQL_HANDLE_STMT, connectionHandle, &handle_);
    if (!Succeeded(rc)) {
        // A failed allocation leaves handle_ null, so CloseCursor and Free do nothing.
        handle_ = nullptr;
    }
    if (record == nullptr) {
        return Succeeded(rc);
    }
    // Diagnostics are read from the connection handle, since no statement exists to hold them.
    return plugin.GetDiagnostics(rc, SQL_HANDLE_DBC, connectionHandle, *record) == 0 && handle_ != nullptr;
}

void COdbcStmt::CloseCursor() {
    if (handle_ != nullptr) {
        plugin_->Api().SQLFreeStmt(handle_, SQL_CLOSE);
    }
}

void COdbcStmt::Free() {
    if (handle_ != nullptr) {
        CloseCursor();
        plugin_->Api().SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        handle_ = nullptr;
    }
}

} // namespace MRBOdbc
