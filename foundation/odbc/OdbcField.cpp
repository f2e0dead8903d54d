/*
 * Binds one result column as text and converts its value between the driver's UTF-8 and the ANSI
 * code page. Describe reads the column's name, display size and type and sizes a buffer; Bind
 * hands the buffer and the indicator to the driver. After each fetch, GetValue reads what the
 * driver wrote and uses the indicator to tell NULL, a whole value and a cut one apart. SetValue
 * writes into the same buffer for an update, and IsIntact tells whether writing back an unchanged
 * value would store what was fetched.
 */
#include "foundation/odbc/OdbcField.h"

#include "foundation/odbc/OdbcApi.h"
#include "foundation/odbc/OdbcPlugin.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace MRBOdbc {
namespace {

// Room for the display size in characters of UTF-8; some drivers report 2^31 - 1, so it is capped.
constexpr int64_t kBytesPerCharacter = 4;
constexpr int64_t kLargestBuffer = int64_t{1} << 20;

bool IsBinaryType(SQLLEN type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

// The longest start of utf8 that has at most characters characters and at most bytes bytes and ends
// on a character boundary.
size_t CutUtf8(std::string_view utf8, int64_t characters, int64_t bytes) {
    int64_t seen = 0;
    size_t end = 0;
    // Each boundary (a byte that is not a continuation byte, or the end) is a possible end; the
    // loop stops once it passes bytes or has counted more than characters. Example: "aé" (3 bytes)
    // with 1 character and 3 bytes gives 1, just "a".
    for (size_t i = 0; i <= utf8.size(); ++i) {
        const bool boundary = i == utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (!boundary) {
            continue;
        }
        if (static_cast<int64_t>(i) > bytes || seen > characters) {
            break;
        }
        end = i;
        ++seen;
    }
    return end;
}

} // namespace

bool COdbcField::IsNull() const {
    return indicator_ == SQL_NULL_DATA;
}

int64_t COdbcField::BufferedLength() const {
    // SQL_NO_TOTAL, or an indicator of at least the room, means the value was cut; the driver then
    // fills the buffer up to its NUL, so strlen measures it.
    if (indicator_ == SQL_NO_TOTAL || indicator_ >= room_) {
        return static_cast<int64_t>(std::strlen(buffer_.get()));
    }
    // Any other negative indicator counts as an empty value.
    return std::max<int64_t>(indicator_, 0);
}

const char* COdbcField::GetValue() {
    if (IsNull()) {
        return nullptr;
    }
    // An unbound column has no buffer to read.
    if (room_ == 0) {
        return "";
    }
    const std::string_view utf8(buffer_.get(), static_cast<size_t>(BufferedLength()));
    // The converted copy lives in the field, and the next conversion replaces it.
    ansiValue_ = platform::Utf8ToAnsi(utf8).c_str();
    return ansiValue_.c_str();
}

void COdbcField::SetValue(const char* text) {
    written_ = true;
    // A null text or an unbound column stores an empty value with indicator 0, which is an empty
    // string, not SQL NULL.
    if (text == nullptr || room_ == 0) {
        if (room_ != 0) {
            buffer_[0] = '\0';
        }
        indicator_ = 0;
        return;
    }
    const std::string utf8 = platform::AnsiToUtf8(text);
    // room_ - 1 bytes keeps room for the NUL, and the cut never splits a character. Example:
    // display size 3 gives 13 bytes of room, and "abcd" keeps "abc".
    const size_t length = CutUtf8(utf8, displaySize_, room_ - 1);
    std::memcpy(buffer_.get(), utf8.data(), length);
    buffer_[length] = '\0';
    indicator_ = static_cast<int64_t>(length);
}

bool COdbcField::IsIntact() const {
    if (written_ || IsNull() || room_ == 0) {
        return true;
    }
    // A cut or binary value is not intact, whatever its bytes.
    if (binary_ || indicator_ == SQL_NO_TOTAL || indicator_ >= room_) {
        return false;
    }
    const std::string_view utf8(buffer_.get(), static_cast<size_t>(BufferedLength()));
    // A round trip through the ANSI code page that changes the bytes means the reader saw
    // something other than what is stored.
    return platform::AnsiToUtf8(platform::Utf8ToAnsi(utf8)) == utf8;
}

int32_t COdbcField::Describe(const COdbcPlugin& plugin, void* statement, int column,
                             plx::CErrorInfo* record) {
    const COdbcApi& api = plugin.Api();
    const auto columnNumber = static_cast<SQLUSMALLINT>(column);
    SQLCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    SQLLEN displaySize = 0;
    SQLLEN type = 0;
    SQLRETURN rc =
        api.SQLColAttributeA(statement, columnNumber, SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr);
    if (Succeeded(rc)) {
        rc = api.SQLColAttributeA(statement, columnNumber, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr,
                                  &displaySize);
    }
    if (Succeeded(rc)) {
        rc = api.SQLColAttributeA(statement, columnNumber, SQL_DESC_TYPE, nullptr, 0, nullptr, &type);
    }
    // The field is reset even when a call failed, so a failed column stays unbound with whatever
    // name was read.
    name_ = platform::Utf8ToAnsi(reinterpret_cast<const char*>(name)).c_str();
    indicator_ = 0;
    written_ = false;
    binary_ = IsBinaryType(type);
    // At least 1, so a zero or negative report still lets SetValue keep one character.
    displaySize_ = std::max<int64_t>(displaySize, 1);
    room_ = 0;
    buffer_.reset();
    if (!Succeeded(rc)) {
        return record != nullptr ? plugin.GetDiagnostics(rc, SQL_HANDLE_STMT, statement, *record) : -1;
    }
    if (displaySize >= 0) {
        // Four bytes per character, capped: display size 50 gives 4 * 50 + 1 = 201 bytes, and 2^31
        // - 1 gives 2^20 + 1.
        room_ = std::min(kBytesPerCharacter * displaySize_, kLargestBuffer) + 1;
        // Not zero-filled: the driver writes every value it reports.
        buffer_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(room_));
        // The buffer holds a terminated empty text before any fetch.
        buffer_[0] = '\0';
    }
    return 0;
}

int32_t COdbcField::Bind(const COdbcPlugin& plugin, void* statement, int column, plx::CErrorInfo* record) {
    // An unbound column is skipped and counts as a success.
    if (room_ == 0) {
        return 0;
    }
    const SQLRETURN rc = plugin.Api().SQLBindCol(statement, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR,
                                                 buffer_.get(), room_, &indicator_);
    if (Succeeded(rc)) {
        return 0;
    }
    // After a failed bind the column counts as unbound, so GetValue gives the empty text instead
    // of reading the buffer.
    room_ = 0;
    buffer_.reset();
    return record != nullptr ? plugin.GetDiagnostics(rc, SQL_HANDLE_STMT, statement, *record) : -1;
}

} // namespace MRBOdbc
