/* A stand-in for the driver manager that only exports its names, for the tests of the binding: it
 * is never called. Built once with every entry point and once without SQLSetPos. */
#define STUB_ENTRY_POINT(name) \
    int name(void);            \
    int name(void) { return -1; }

STUB_ENTRY_POINT(SQLAllocHandle)
STUB_ENTRY_POINT(SQLSetEnvAttr)
STUB_ENTRY_POINT(SQLFreeHandle)
STUB_ENTRY_POINT(SQLSetConnectAttrA)
STUB_ENTRY_POINT(SQLSetConnectAttrW)
STUB_ENTRY_POINT(SQLConnectA)
STUB_ENTRY_POINT(SQLConnectW)
STUB_ENTRY_POINT(SQLDisconnect)
STUB_ENTRY_POINT(SQLExecDirectA)
STUB_ENTRY_POINT(SQLExecDirectW)
STUB_ENTRY_POINT(SQLNumResultCols)
STUB_ENTRY_POINT(SQLRowCount)
STUB_ENTRY_POINT(SQLFetch)
STUB_ENTRY_POINT(SQLGetData)
STUB_ENTRY_POINT(SQLColAttributeA)
STUB_ENTRY_POINT(SQLColAttributeW)
STUB_ENTRY_POINT(SQLDataSourcesA)
STUB_ENTRY_POINT(SQLDataSourcesW)
STUB_ENTRY_POINT(SQLDriverConnectA)
STUB_ENTRY_POINT(SQLDriverConnectW)
STUB_ENTRY_POINT(SQLGetDiagRecA)
STUB_ENTRY_POINT(SQLGetDiagRecW)
STUB_ENTRY_POINT(SQLSetStmtAttr)
STUB_ENTRY_POINT(SQLFetchScroll)
STUB_ENTRY_POINT(SQLFreeStmt)
STUB_ENTRY_POINT(SQLBindCol)
STUB_ENTRY_POINT(SQLTablesA)
STUB_ENTRY_POINT(SQLTablesW)
STUB_ENTRY_POINT(SQLPrepareA)
STUB_ENTRY_POINT(SQLPrepareW)
STUB_ENTRY_POINT(SQLExecute)
STUB_ENTRY_POINT(SQLEndTran)
#ifndef STUB_WITHOUT_SQLSETPOS
STUB_ENTRY_POINT(SQLSetPos)
#endif
