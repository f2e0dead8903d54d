/*
 * Converts between the device's bytes and UTF-16 text through a code page, using
 * MultiByteToWideChar and WideCharToMultiByte. Reading converts in one pass into a buffer sized by
 * the byte count; writing first asks for the needed size and then converts. Both report a failed
 * conversion as the HRESULT of the thread's last error, so nothing may run between the conversion
 * and LastErrorResult.
 */
#include "connector/control/DeviceText.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/text/CodePageConversion.h"

#include <climits>
#include <new>

namespace {

HRESULT LastErrorResult() {
    return platform::HRESULT_FROM_WIN32(platform::GetLastError());
}

} // namespace

HRESULT DeviceBytesToText(uint32_t codePage, std::string_view bytes, BSTR* text) {
    // A failure leaves a null BSTR, the empty text that callers never free after a failed call.
    *text = nullptr;
    if (bytes.empty()) {
        *text = SysAllocStringLen(u"", 0);
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // The conversion takes an int length, so larger input is refused before the cast.
    if (bytes.size() > INT_MAX) {
        return E_OUTOFMEMORY;
    }
    const int length = static_cast<int>(bytes.size());
    std::u16string wide;
    try {
        // No code page gives more UTF-16 units than bytes.
        wide.resize(bytes.size());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const int converted =
        platform::MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), length);
    if (converted == 0) {
        return LastErrorResult();
    }
    *text = SysAllocStringLen(wide.data(), static_cast<UINT>(converted));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextToDeviceBytes(uint32_t codePage, const char16_t* text, int length, std::string& bytes) {
    bytes.clear();
    const int size = platform::WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return LastErrorResult();
    }
    try {
        // One byte of room beyond the queried size is made; the final resize keeps only the count
        // actually converted.
        bytes.resize(static_cast<size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const int converted =
        platform::WideCharToMultiByte(codePage, 0, text, length, bytes.data(), size + 1, nullptr, nullptr);
    if (converted == 0) {
        bytes.clear();
        return LastErrorResult();
    }
    bytes.resize(static_cast<size_t>(converted));
    return S_OK;
}
