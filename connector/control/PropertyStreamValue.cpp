/*
 * Encodes and decodes the typed little-endian values of the property stream. WriteStreamValue and
 * ReadStreamValue put a 16-bit VARTYPE tag before the payload, using the fixed-width helpers for
 * numbers and WriteText or ReadText for BSTRs. Every read goes through ReadExactly, so a short
 * stream yields E_FAIL rather than a partly filled value.
 */
#include "connector/control/PropertyStreamValue.h"

#include "platform/com/ComBstr.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Texts are read in pieces of this size, so that a byte count the stream cannot back never
// becomes one large allocation.
constexpr uint32_t kTextChunkBytes = 64 * 1024;

HRESULT WriteAll(IStream& stream, const void* bytes, ULONG size) {
    ULONG written = 0;
    const HRESULT hr = stream.Write(bytes, size, &written);
    if (FAILED(hr)) {
        return hr;
    }
    // A short write that the stream reports as a success still fails, as STG_E_MEDIUMFULL, so
    // callers never go on after a partial value.
    return written == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadExactly(IStream& stream, void* bytes, ULONG size) {
    ULONG read = 0;
    const HRESULT hr = stream.Read(bytes, size, &read);
    // Any stream error or short count collapses to E_FAIL; the stream's own code is not passed on.
    return SUCCEEDED(hr) && read == size ? S_OK : E_FAIL;
}

// For N=4 and 0x12345678 the bytes are 78 56 34 12; with N=2 only the low two bytes are kept, so
// callers must pass values that fit.
template <size_t N>
std::array<BYTE, N> LittleEndian(uint32_t value) {
    std::array<BYTE, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
    }
    return bytes;
}

template <size_t N>
HRESULT WriteLittleEndian(IStream& stream, uint32_t value) {
    const auto bytes = LittleEndian<N>(value);
    return WriteAll(stream, bytes.data(), N);
}

template <size_t N>
HRESULT ReadLittleEndian(IStream& stream, uint32_t* value) {
    std::array<BYTE, N> bytes{};
    const HRESULT hr = ReadExactly(stream, bytes.data(), N);
    if (FAILED(hr)) {
        return hr;
    }
    *value = 0;
    for (size_t i = 0; i < N; ++i) {
        *value |= uint32_t{bytes[i]} << (8 * i);
    }
    return S_OK;
}

HRESULT WriteText(IStream& stream, BSTR text) {
    if (text == nullptr) {
        // A null BSTR is written as a bare zero count, which ReadText turns back into a null BSTR
        // rather than an empty one.
        return WriteLittleEndian<4>(stream, 0);
    }
    const UINT length = SysStringLen(text);
    std::vector<BYTE> bytes;
    // Two bytes are reserved per UTF-16 unit plus two for the terminator: a text of 3 units gives
    // a count of 8.
    bytes.reserve((size_t{length} + 1) * 2);
    for (UINT i = 0; i <= length; ++i) { // the terminator included
        const char16_t unit = i < length ? text[i] : u'\0';
        bytes.push_back(static_cast<BYTE>(unit));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    // The count written is the byte size with the terminator, matching what ReadText checks.
    HRESULT hr = WriteLittleEndian<4>(stream, static_cast<uint32_t>(bytes.size()));
    if (SUCCEEDED(hr)) {
        hr = WriteAll(stream, bytes.data(), static_cast<ULONG>(bytes.size()));
    }
    return hr;
}

HRESULT ReadText(IStream& stream, VARIANT* value) {
    uint32_t count = 0;
    HRESULT hr = ReadLittleEndian<4>(stream, &count);
    if (FAILED(hr)) {
        return hr;
    }
    if (count == 0) {
        value->vt = VT_BSTR;
        value->bstrVal = nullptr;
        return S_OK;
    }
    // An odd count cannot hold whole UTF-16 units; the cap is checked before the buffer grows at
    // all.
    if (count % 2 != 0 || count > kMaxStreamTextBytes) {
        return E_FAIL;
    }
    std::vector<BYTE> bytes;
    while (bytes.size() < count) {
        // Each pass grows the buffer by at most kTextChunkBytes and fills that piece at once, so a
        // count of 1u << 20 on a stream holding 10 bytes allocates only the first chunk before
        // ReadExactly fails.
        const size_t piece = std::min<size_t>(kTextChunkBytes, count - bytes.size());
        const size_t start = bytes.size();
        bytes.resize(start + piece);
        hr = ReadExactly(stream, bytes.data() + start, static_cast<ULONG>(piece));
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Here count is even and nonzero, so it is at least 2 and both indexes are valid; the last
    // unit must be NUL.
    if (bytes[count - 2] != 0 || bytes[count - 1] != 0) {
        return E_FAIL;
    }
    // The terminator is dropped, so a count of 6 gives 2 characters; NUL units before it are kept.
    std::u16string text(count / 2 - 1, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    value->vt = VT_BSTR;
    // The BSTR passes to the variant, which the caller must clear.
    value->bstrVal = ComBstr(text).Detach();
    return S_OK;
}

} // namespace

HRESULT WriteStreamUInt32(IStream& stream, uint32_t value) {
    return WriteLittleEndian<4>(stream, value);
}

HRESULT ReadStreamUInt32(IStream& stream, uint32_t* value) {
    return ReadLittleEndian<4>(stream, value);
}

HRESULT WriteStreamValue(IStream& stream, const VARIANT& value) {
    // The type is checked before anything is written, so a rejected value leaves the stream
    // untouched.
    switch (value.vt) {
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_UI4:
    case VT_BSTR:
        break;
    default:
        return E_INVALIDARG;
    }
    // The tag goes first so that ReadStreamValue can choose the payload width from it.
    HRESULT hr = WriteLittleEndian<2>(stream, value.vt);
    if (FAILED(hr)) {
        return hr;
    }
    switch (value.vt) {
    case VT_I2:
        return WriteLittleEndian<2>(stream, static_cast<uint16_t>(value.iVal));
    case VT_BOOL:
        return WriteLittleEndian<2>(stream, static_cast<uint16_t>(value.boolVal));
    case VT_I4:
        return WriteLittleEndian<4>(stream, static_cast<uint32_t>(value.lVal));
    case VT_UI4:
        return WriteLittleEndian<4>(stream, value.ulVal);
    default:
        // Only VT_BSTR reaches this branch, since the first switch turned every other type away.
        return WriteText(stream, value.bstrVal);
    }
}

HRESULT ReadStreamValue(IStream& stream, VARIANT* value) {
    // Clearing first frees what the variant held, so after any failure below it is left empty
    // rather than holding old data.
    VariantClear(value);
    uint32_t type = 0;
    uint32_t number = 0;
    HRESULT hr = ReadLittleEndian<2>(stream, &type);
    if (FAILED(hr)) {
        return hr;
    }
    switch (type) {
    case VT_I2:
    case VT_BOOL:
        hr = ReadLittleEndian<2>(stream, &number);
        break;
    case VT_I4:
    case VT_UI4:
        hr = ReadLittleEndian<4>(stream, &number);
        break;
    case VT_BSTR:
        return ReadText(stream, value);
    default:
        return E_FAIL;
    }
    if (FAILED(hr)) {
        return hr;
    }
    // The tag is set only after the payload has been read in full.
    value->vt = static_cast<VARTYPE>(type);
    switch (type) {
    case VT_I2:
        value->iVal = static_cast<SHORT>(number);
        break;
    case VT_BOOL:
        // Sign extension turns 0xFFFF into -1, which is VARIANT_TRUE; any other 16-bit pattern is
        // stored as it is.
        value->boolVal = static_cast<VARIANT_BOOL>(static_cast<int16_t>(number));
        break;
    case VT_I4:
        value->lVal = static_cast<LONG>(number);
        break;
    default:
        value->ulVal = number;
        break;
    }
    return S_OK;
}
