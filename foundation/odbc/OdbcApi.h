#pragma once

// Included only by the .cpp files of this folder: <sql.h> defines BOOL and ULONG, which clash with
// the object model's types, so no public header of the library may bring it in.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <type_traits>

// The indicators, sizes and counts that the public headers keep as int64_t and the handles they
// keep as void* are these types.
static_assert(std::is_same_v<SQLLEN, std::int64_t> && std::is_same_v<SQLULEN, std::uint64_t>);
static_assert(std::is_same_v<SQLHANDLE, void*>);

namespace MRBOdbc {

// The driver manager's entry points that the library calls: the narrow forms, typed after the
// prototypes without a suffix, which the narrow ones share.
struct COdbcApi {
    decltype(&::SQLAllocHandle) SQLAllocHandle = nullptr;
    decltype(&::SQLSetEnvAttr) SQLSetEnvAttr = nullptr;
    decltype(&::SQLFreeHandle) SQLFreeHandle = nullptr;
    decltype(&::SQLDisconnect) SQLDisconnect = nullptr;
    decltype(&::SQLExecDirect) SQLExecDirectA = nullptr;
    decltype(&::SQLNumResultCols) SQLNumResultCols = nullptr;
    decltype(&::SQLRowCount) SQLRowCount = nullptr;
    decltype(&::SQLColAttribute) SQLColAttributeA = nullptr;
    decltype(&::SQLDriverConnect) SQLDriverConnectA = nullptr;
    decltype(&::SQLGetDiagRec) SQLGetDiagRecA = nullptr;
    decltype(&::SQLSetStmtAttr) SQLSetStmtAttr = nullptr;
    decltype(&::SQLFetchScroll) SQLFetchScroll = nullptr;
    decltype(&::SQLFreeStmt) SQLFreeStmt = nullptr;
    decltype(&::SQLBindCol) SQLBindCol = nullptr;
    decltype(&::SQLPrepare) SQLPrepareA = nullptr;
    decltype(&::SQLExecute) SQLExecute = nullptr;
    decltype(&::SQLEndTran) SQLEndTran = nullptr;
    decltype(&::SQLSetPos) SQLSetPos = nullptr;
};

inline bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace MRBOdbc
