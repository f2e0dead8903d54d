#pragma once

#include "foundation/core/ErrorInfo.h"
#include "foundation/core/Plugin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MRBOdbc {

struct COdbcApi;

// The binding of the ODBC driver manager, loaded by name at the first database connection so that
// the program starts without it. All 33 entry points of the narrow interface must be there; a failed
// load is not retried.
class COdbcPlugin : public plx::CPlugin {
public:
    static constexpr const char* kDefaultModuleName = "libodbc.so.2";

    explicit COdbcPlugin(std::string moduleName = kDefaultModuleName);
    ~COdbcPlugin() override;

    // Binds the library named moduleName and every entry point, or unbinds it: 0 or -1.
    int Load(bool load, const char* moduleName) override;

    const char* GetModuleName() const { return moduleName_.c_str(); }
    // The one load attempt, under the lock; its result.
    int LoadOnce();
    // Whether the driver manager is bound, loading it on the first call from any thread.
    bool IsAvailable();

    // Replaces record's content with the diagnostics of a call that returned returnCode on the handle
    // (of handleType): the first record's native error, or else the return code; 0 for success, a
    // warning or the end of data; 6 for a null or invalid handle. Returns the code.
    int32_t GetDiagnostics(int returnCode, int handleType, void* handle, plx::CErrorInfo& record) const;

    // The entry points; only while IsAvailable is true.
    const COdbcApi& Api() const { return *api_; }

private:
    std::string moduleName_;
    std::unique_ptr<COdbcApi> api_;
};

// The process-wide binding of the driver manager. It is never unloaded: a connection closed late at
// exit would otherwise call into an unloaded library.
COdbcPlugin& GetOdbcPlugin();

} // namespace MRBOdbc
