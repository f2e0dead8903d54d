/*
 * Binds the ODBC driver manager's entry points from a shared library at run time and turns its
 * diagnostics into error records. Load unloads any earlier module, clears the entry-point table
 * and loads the module. It resolves each entry point the library calls into the COdbcApi table,
 * and checks that a further list of names exists. If any name is missing, the module is unloaded
 * again. LoadOnce and IsAvailable make that attempt once under the plugin's lock, and later
 * callers only read the stored result. GetDiagnostics reads up to 32 diagnostic records from a
 * handle and folds them into one message and one code.
 */
#include "foundation/odbc/OdbcPlugin.h"

#include "foundation/odbc/OdbcApi.h"
#include "platform/text/AnsiText.h"

#include <string>

namespace MRBOdbc {
namespace {

// The driver's diagnostics are read up to this many records, so that a driver that keeps answering
// cannot hold the caller.
constexpr SQLSMALLINT kMostDiagnosticRecords = 32;
// The code GetDiagnostics sets and returns, without calling the driver, for a null handle or an
// invalid-handle return.
constexpr int32_t kInvalidHandle = 6;

// Entry points that the library never calls but that every complete driver manager exports; a
// library without one of them is not the driver manager the program was built for.
constexpr const char* kRequiredOnlyEntryPoints[] = {
    "SQLSetConnectAttrA", "SQLSetConnectAttrW", "SQLConnectA",      "SQLConnectW",     "SQLExecDirectW",
    "SQLFetch",           "SQLGetData",         "SQLColAttributeW", "SQLDataSourcesA", "SQLDataSourcesW",
    "SQLDriverConnectW",  "SQLGetDiagRecW",     "SQLTablesA",       "SQLTablesW",      "SQLPrepareW",
};

} // namespace

COdbcPlugin::COdbcPlugin(std::string moduleName)
    : CPlugin(false), moduleName_(std::move(moduleName)), api_(std::make_unique<COdbcApi>()) {}

COdbcPlugin::~COdbcPlugin() {
    Unload();
}

// Any module already loaded is unloaded first, and is told it is unloading only if it was
// initialised. The table is then cleared so that no old address survives. With load false that is
// all, and 0 is returned.
int COdbcPlugin::Load(bool load, const char* moduleName) {
    plx::CCritSectLock lock(&GetLock());
    if (IsLoaded()) {
        if (IsInitialised()) {
            OnUnloading();
        }
        FreeModule();
    }
    SetLoadPending();
    *api_ = COdbcApi{};
    if (!load) {
        return 0;
    }
    if (LoadModule(moduleName) != 0) {
        return -1;
    }
    bool complete = true;
    // Resolves one symbol into a table field, cast to that field's own function-pointer type. It
    // records whether every symbol so far was found; a miss does not stop the other fields from
    // being tried.
    const auto bind = [&](auto& entryPoint, const char* name) {
        entryPoint = reinterpret_cast<std::remove_reference_t<decltype(entryPoint)>>(FindSymbol(name));
        complete = complete && entryPoint != nullptr;
    };
    bind(api_->SQLAllocHandle, "SQLAllocHandle");
    bind(api_->SQLSetEnvAttr, "SQLSetEnvAttr");
    bind(api_->SQLFreeHandle, "SQLFreeHandle");
    bind(api_->SQLDisconnect, "SQLDisconnect");
    bind(api_->SQLExecDirectA, "SQLExecDirectA");
    bind(api_->SQLNumResultCols, "SQLNumResultCols");
    bind(api_->SQLRowCount, "SQLRowCount");
    bind(api_->SQLColAttributeA, "SQLColAttributeA");
    bind(api_->SQLDriverConnectA, "SQLDriverConnectA");
    bind(api_->SQLGetDiagRecA, "SQLGetDiagRecA");
    bind(api_->SQLSetStmtAttr, "SQLSetStmtAttr");
    bind(api_->SQLFetchScroll, "SQLFetchScroll");
    bind(api_->SQLFreeStmt, "SQLFreeStmt");
    bind(api_->SQLBindCol, "SQLBindCol");
    bind(api_->SQLPrepareA, "SQLPrepareA");
    bind(api_->SQLExecute, "SQLExecute");
    bind(api_->SQLEndTran, "SQLEndTran");
    bind(api_->SQLSetPos, "SQLSetPos");
    // These names are only checked for presence and never stored.
    for (const char* name : kRequiredOnlyEntryPoints) {
        complete = complete && FindSymbol(name) != nullptr;
    }
    // On a miss the table is cleared again before the module is freed, so Api never hands out
    // addresses into an unloaded library.
    if (!complete) {
        *api_ = COdbcApi{};
        FreeModule();
        return -1;
    }
    return OnLoaded();
}

// Stores whether the load succeeded, so that IsAvailableResult can answer later calls without
// loading again.
int COdbcPlugin::LoadOnce() {
    plx::CCritSectLock lock(&GetLock());
    const int result = Load(true, moduleName_.c_str());
    SetLoadResult(result == 0);
    return result;
}

// The unlocked test skips the lock once an attempt was made. The test is repeated under the lock
// so that two threads arriving together make only one attempt.
bool COdbcPlugin::IsAvailable() {
    if (!IsInitialised() && IsLoadPending()) {
        plx::CCritSectLock lock(&GetLock());
        if (!IsInitialised() && IsLoadPending()) {
            LoadOnce();
        }
    }
    return IsAvailableResult();
}

int32_t COdbcPlugin::GetDiagnostics(int returnCode, int handleType, void* handle,
                                    plx::CErrorInfo& record) const {
    record.Reset();
    if (handle == nullptr || returnCode == SQL_INVALID_HANDLE) {
        record.Set(kInvalidHandle, nullptr, nullptr, nullptr);
        return kInvalidHandle;
    }
    // Plain success, SQL_NO_DATA and any other code carry nothing to read: the record stays reset
    // and 0 is returned.
    if (returnCode != SQL_ERROR && returnCode != SQL_SUCCESS_WITH_INFO) {
        return 0;
    }
    int32_t code = returnCode;
    std::string message;
    // Records are numbered from 1. The loop stops at the first number the driver does not answer
    // successfully, or after 32 records.
    for (SQLSMALLINT number = 1; number <= kMostDiagnosticRecords; ++number) {
        // Five state characters plus the terminator, zero-filled so the buffer is always
        // terminated.
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLCHAR text[512] = {};
        SQLSMALLINT textLength = 0;
        const SQLRETURN rc = api_->SQLGetDiagRecA(static_cast<SQLSMALLINT>(handleType), handle, number, state,
                                                  &nativeError, text, sizeof text, &textLength);
        if (!Succeeded(rc)) {
            break;
        }
        // Only the first record's native error replaces the return code. For example, SQL_ERROR
        // with a first native error of 1205 yields 1205, while a native error of 0 keeps
        // SQL_ERROR's value.
        if (number == 1 && nativeError != 0) {
            code = nativeError;
        }
        // Each record adds a line "<state>: <text>" with the text converted from UTF-8 to the ANSI
        // code page, so the message begins with a line break.
        message += "\n";
        message += reinterpret_cast<const char*>(state);
        message += ": ";
        message += platform::Utf8ToAnsi(reinterpret_cast<const char*>(text));
    }
    // A warning still fills the message but reports code 0, so callers treat it as success.
    if (returnCode == SQL_SUCCESS_WITH_INFO) {
        code = 0;
    }
    record.Set(code, message.c_str(), nullptr, nullptr);
    return code;
}

// A function-local static is initialised once even when several threads call at the same time, so
// every caller gets the same binding.
COdbcPlugin& GetOdbcPlugin() {
    // Deliberately never destroyed (see the header); reachable for the leak checker all along.
    static COdbcPlugin* const plugin = new COdbcPlugin();
    return *plugin;
}

} // namespace MRBOdbc
