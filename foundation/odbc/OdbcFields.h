#pragma once

#include "foundation/core/ErrorInfo.h"
#include "foundation/odbc/OdbcField.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MRBOdbc {

class COdbcPlugin;

// The columns of a record set in column order, with an index by name without regard to case.
class COdbcFields {
public:
    COdbcFields() = default;
    COdbcFields(const COdbcFields&) = delete;
    COdbcFields& operator=(const COdbcFields&) = delete;

    int GetCount() const { return count_; }
    // The column at a 0-based index below the count.
    COdbcField& GetField(int index) { return columns_[static_cast<size_t>(index)]; }
    // The first column of that name without regard to case, or null.
    COdbcField* FindField(const char* name);
    // Like FindField; a missing column throws the integer -1.
    COdbcField& GetFieldByName(const char* name);

    // Rebuilds the columns for the statement's result, unbound; the record (when given) is reset
    // first and receives a failure's diagnostics. Returns the failure's code, or 0.
    int32_t Describe(const COdbcPlugin& plugin, void* statement, plx::CErrorInfo* record);
    // Binds every column's buffer, the same way.
    int32_t Bind(const COdbcPlugin& plugin, void* statement, plx::CErrorInfo* record);

    // A fetch replaced every value.
    void OnFetched();
    // The first column whose value an update would not store as it was fetched, or null.
    const COdbcField* FindFieldNotIntact() const;

private:
    // Sized once per result: the driver holds the addresses of every column's buffer and indicator.
    std::unique_ptr<COdbcField[]> columns_;
    int count_ = 0;
    std::vector<COdbcField*> index_;
};

} // namespace MRBOdbc
