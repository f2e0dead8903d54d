/*
 * Keeps the columns of one result in an array in column order, with an index of them sorted by
 * name without regard to case. Describe rebuilds both for the statement's current result, and Bind
 * then hands every column's buffer to the driver. FindField searches the index by binary search.
 * OnFetched and FindFieldNotIntact walk the array in column order, so the column they find first
 * is the leftmost.
 */
#include "foundation/odbc/OdbcFields.h"

#include "foundation/odbc/OdbcApi.h"
#include "foundation/odbc/OdbcPlugin.h"
#include "foundation/strings/AsciiText.h"

#include <algorithm>

namespace MRBOdbc {
namespace {

// Names compare as the string class compares them without regard to case.
bool NameLess(const COdbcField* field, const char* name) {
    return plx::CompareNoCaseAscii(field->GetName(), name) < 0;
}

} // namespace

COdbcField* COdbcFields::FindField(const char* name) {
    // A null name matches no column.
    if (name == nullptr) {
        return nullptr;
    }
    const auto found = std::lower_bound(index_.begin(), index_.end(), name, NameLess);
    // lower_bound gives the first name not less than the one asked for, and this check confirms
    // that it is equal; of two columns with one name, the first column is found.
    if (found == index_.end() || plx::CompareNoCaseAscii((*found)->GetName(), name) != 0) {
        return nullptr;
    }
    return *found;
}

COdbcField& COdbcFields::GetFieldByName(const char* name) {
    COdbcField* field = FindField(name);
    if (field == nullptr) {
        // A missing name is signalled by throwing the int -1.
        throw -1;
    }
    return *field;
}

int32_t COdbcFields::Describe(const COdbcPlugin& plugin, void* statement, plx::CErrorInfo* record) {
    if (record != nullptr) {
        record->Reset();
    }
    // Bindings outlive the result they were made for; none may point at the buffers freed here.
    plugin.Api().SQLFreeStmt(statement, SQL_UNBIND);
    // The index points into the array freed next, so it is cleared first.
    index_.clear();
    columns_.reset();
    count_ = 0;
    SQLSMALLINT count = 0;
    const SQLRETURN rc = plugin.Api().SQLNumResultCols(statement, &count);
    if (!Succeeded(rc)) {
        return record != nullptr ? plugin.GetDiagnostics(rc, SQL_HANDLE_STMT, statement, *record) : -1;
    }
    // A result of 0 columns gives an empty array; the loop then does nothing, and 0 is returned.
    columns_ = std::make_unique<COdbcField[]>(static_cast<size_t>(count));
    count_ = count;
    for (int column = 0; column < count_; ++column) {
        // ODBC numbers columns from 1, hence column + 1.
        const int32_t code =
            columns_[static_cast<size_t>(column)].Describe(plugin, statement, column + 1, record);
        // The first column that fails ends Describe with its code, and the columns after it are
        // not described.
        if (code != 0) {
            return code;
        }
        index_.push_back(&columns_[static_cast<size_t>(column)]);
    }
    // Stable, so that of two columns of one name the first stays first.
    std::stable_sort(index_.begin(), index_.end(), [](const COdbcField* left, const COdbcField* right) {
        return plx::CompareNoCaseAscii(left->GetName(), right->GetName()) < 0;
    });
    return 0;
}

int32_t COdbcFields::Bind(const COdbcPlugin& plugin, void* statement, plx::CErrorInfo* record) {
    for (int column = 0; column < count_; ++column) {
        const int32_t code =
            columns_[static_cast<size_t>(column)].Bind(plugin, statement, column + 1, record);
        if (code != 0) {
            return code;
        }
    }
    return 0;
}

void COdbcFields::OnFetched() {
    for (int column = 0; column < count_; ++column) {
        // Every value becomes the database's own again, dropping the written mark that SetValue
        // set.
        columns_[static_cast<size_t>(column)].OnFetched();
    }
}

const COdbcField* COdbcFields::FindFieldNotIntact() const {
    for (int column = 0; column < count_; ++column) {
        if (!columns_[static_cast<size_t>(column)].IsIntact()) {
            return &columns_[static_cast<size_t>(column)];
        }
    }
    return nullptr;
}

} // namespace MRBOdbc
