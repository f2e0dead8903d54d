#pragma once

#include "foundation/core/ErrorInfo.h"

namespace MRBOdbc {

class COdbcPlugin;

// Owns one statement handle: its cursor is closed and the handle freed on destruction.
class COdbcStmt {
public:
    COdbcStmt() = default;
    ~COdbcStmt();
    COdbcStmt(const COdbcStmt&) = delete;
    COdbcStmt& operator=(const COdbcStmt&) = delete;

    // Allocates a statement on the connection handle unless one exists. Without a record: whether the
    // allocation succeeded; with one: the record is reset first and holds the connection's
    // diagnostics, and the result is whether its code is 0.
    bool Alloc(COdbcPlugin& plugin, void* connectionHandle, plx::CErrorInfo* record);
    void CloseCursor();
    void Free();

    void* GetHandle() const { return handle_; }

private:
    COdbcPlugin* plugin_ = nullptr;
    void* handle_ = nullptr;
};

} // namespace MRBOdbc
