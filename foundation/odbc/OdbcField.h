#pragma once

#include "foundation/core/ErrorInfo.h"
#include "foundation/strings/AStr.h"

#include <cstdint>
#include <memory>

namespace MRBOdbc {

class COdbcPlugin;

// One column of a record set, bound as text. The driver writes into the value buffer and the
// indicator by their addresses at every fetch, so a field never moves and is never copied.
//
// The buffer holds the driver's narrow text, which is UTF-8; the field's interface speaks the ANSI
// code page.
class COdbcField {
public:
    COdbcField() = default;
    COdbcField(const COdbcField&) = delete;
    COdbcField& operator=(const COdbcField&) = delete;

    // The column's name, never null.
    const char* GetName() const { return name_.c_str(); }
    bool IsNull() const;
    // Null for SQL NULL; otherwise the last value fetched or written, or the empty text when the
    // column is not bound. Valid until the next call on this field.
    const char* GetValue();
    // Writes text into the bound buffer, cut to the column's display size in characters; a null text
    // empties the value. The record set's Update sends it.
    void SetValue(const char* text);

    // Reads the column's name, display size and type on the statement and makes the buffer; a
    // negative display size leaves the column without one. The record (when given) receives a
    // failure's diagnostics. Returns the failure's code, or 0.
    int32_t Describe(const COdbcPlugin& plugin, void* statement, int column, plx::CErrorInfo* record);
    // Binds the buffer and the indicator to the column, the same way.
    int32_t Bind(const COdbcPlugin& plugin, void* statement, int column, plx::CErrorInfo* record);

    // A fetch replaced the value: it is the database's own again, not one written by SetValue.
    void OnFetched() { written_ = false; }
    // Whether the buffer, written back by an update, would store the value as it was fetched: not for
    // a value cut by the buffer, one the ANSI code page cannot hold (its reader saw something else),
    // or a binary value (the driver would store its text form). A written value is always intact.
    bool IsIntact() const;

private:
    // The stored bytes of the value in the buffer, as far as the buffer holds them.
    int64_t BufferedLength() const;

    plx::CAStr name_;
    std::unique_ptr<char[]> buffer_;
    // The room of the buffer in bytes, NUL included; 0 for a column that is not bound.
    int64_t room_ = 0;
    // The most characters a written value keeps: the display size, at least 1.
    int64_t displaySize_ = 1;
    int64_t indicator_ = 0;
    bool binary_ = false;
    bool written_ = false;
    plx::CAStr ansiValue_;
};

} // namespace MRBOdbc
