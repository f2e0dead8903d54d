/*
 * Implements VARIANT ownership and conversion for a small set of types. IsValidType gates the
 * public entry points, so only the listed scalars, by-reference forms of them, and arrays of I2,
 * I4 or VARIANT pass. VariantChangeType first resolves a by-reference source with Dereference into
 * a borrowed value. Convert then picks a route: to text, through QueryInterface, or through a
 * 64-bit integer that ToInteger range-checks for the target. VariantChangeType and VariantCopyInd
 * build their result in a scratch variant and store it only on success.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

bool IsSupportedScalar(VARTYPE type) {
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_UI4:
    case VT_BOOL:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

// An array type may also carry VT_BYREF but no other flag, so VT_ARRAY|VT_I4 passes while
// VT_ARRAY|VT_BSTR fails. A by-reference type may point at a VARIANT or at any listed scalar
// except EMPTY and NULL.
bool IsValidType(VARTYPE type) {
    if (type & VT_ARRAY) {
        const VARTYPE element = type & VT_TYPEMASK;
        return (type & ~(VT_ARRAY | VT_BYREF | VT_TYPEMASK)) == 0 &&
               (element == VT_I2 || element == VT_I4 || element == VT_VARIANT);
    }
    if (type & VT_BYREF) {
        const VARTYPE target = type & ~VT_BYREF;
        return target == VT_VARIANT || (target != VT_EMPTY && target != VT_NULL && IsSupportedScalar(target));
    }
    return IsSupportedScalar(type);
}

// The value a by-reference variant points to, as a plain variant that borrows (does not own) it.
HRESULT Dereference(const VARIANT* source, VARIANT* borrowed) {
    // A by-value source is copied bit for bit, so the borrowed variant shares its string,
    // interface or array pointer and must never be cleared.
    if (!(source->vt & VT_BYREF)) {
        *borrowed = *source;
        return S_OK;
    }
    if (source->pvarVal == nullptr) {
        return E_INVALIDARG;
    }
    const VARTYPE target = source->vt & ~VT_BYREF;
    if (target == VT_VARIANT) {
        // A reference to a VARIANT is followed again, so a by-reference variant inside it is also
        // resolved.
        return Dereference(source->pvarVal, borrowed);
    }
    VariantInit(borrowed);
    borrowed->vt = target;
    if (target & VT_ARRAY) {
        borrowed->parray = *source->pparray;
        return S_OK;
    }
    switch (target) {
    case VT_I2:
        borrowed->iVal = *source->piVal;
        break;
    case VT_I4:
        borrowed->lVal = *source->plVal;
        break;
    case VT_UI4:
        borrowed->ulVal = *source->pulVal;
        break;
    case VT_BOOL:
        borrowed->boolVal = *source->pboolVal;
        break;
    case VT_BSTR:
        borrowed->bstrVal = *source->pbstrVal;
        break;
    case VT_UNKNOWN:
        borrowed->punkVal = *source->ppunkVal;
        break;
    case VT_DISPATCH:
        borrowed->pdispVal = *source->ppdispVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// The integer value of a numeric, boolean or empty variant.
std::optional<int64_t> IntegerOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY:
        return 0;
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_UI4:
        return value.ulVal;
    case VT_BOOL:
        // Any nonzero boolean reads as true and counts as -1.
        return value.boolVal == VARIANT_FALSE ? 0 : -1;
    default:
        return std::nullopt;
    }
}

// Only ASCII letters are folded, and `word` must be lowercase. The length test comes first, so
// "TRUE" matches "true" but "true " does not.
bool EqualsIgnoringCase(BSTR text, std::string_view word) {
    if (SysStringLen(text) != word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        OLECHAR c = text[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<OLECHAR>(c - u'A' + u'a');
        }
        if (c != static_cast<OLECHAR>(word[i])) {
            return false;
        }
    }
    return true;
}

// A decimal integer with optional blanks around it and an optional sign.
HRESULT ParseInteger(BSTR text, int64_t* value) {
    // Any character above 0x7F means the text is no number, so narrowing to char loses nothing.
    std::string narrow;
    for (UINT i = 0; i < SysStringLen(text); ++i) {
        if (text[i] > 0x7F) {
            return DISP_E_TYPEMISMATCH;
        }
        narrow.push_back(static_cast<char>(text[i]));
    }
    // Only spaces and tabs count as blanks; empty text or text of nothing but blanks fails.
    const size_t first = narrow.find_first_not_of(" \t");
    const size_t last = narrow.find_last_not_of(" \t");
    if (first == std::string::npos) {
        return DISP_E_TYPEMISMATCH;
    }
    std::string_view digits(narrow.data() + first, last - first + 1);
    // A leading plus is dropped because from_chars accepts only a minus. For example, " +42 "
    // parses as 42, while "4 2" fails on its leftover characters.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    // A number beyond 64 bits is reported as an overflow, not a mismatch.
    if (error == std::errc::result_out_of_range) {
        return DISP_E_OVERFLOW;
    }
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT IntegerFromText(BSTR text, VARTYPE type, int64_t* value) {
    // Only a boolean target also accepts the words true and false, in any letter case. Every
    // target accepts decimal text, so "1" becomes VARIANT_TRUE.
    if (type == VT_BOOL) {
        if (EqualsIgnoringCase(text, "true")) {
            *value = -1;
            return S_OK;
        }
        if (EqualsIgnoringCase(text, "false")) {
            *value = 0;
            return S_OK;
        }
    }
    return ParseInteger(text, value);
}

BSTR TextOf(std::string_view narrow) {
    // Each char widens to one UTF-16 unit, which holds because the text here is only digits, a
    // sign or the two boolean words.
    std::u16string wide(narrow.begin(), narrow.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

HRESULT ToText(const VARIANT& source, USHORT flags, VARIANT* result) {
    std::string text;
    // Without VARIANT_ALPHABOOL a boolean goes through IntegerOf, so true becomes "-1". VT_EMPTY
    // leaves the text empty.
    if (source.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL)) {
        text = source.boolVal == VARIANT_FALSE ? "False" : "True";
    } else if (source.vt != VT_EMPTY) {
        auto integer = IntegerOf(source);
        if (!integer) {
            return DISP_E_TYPEMISMATCH;
        }
        text = std::to_string(*integer);
    }
    result->vt = VT_BSTR;
    result->bstrVal = TextOf(text);
    return result->bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT ToInteger(int64_t value, VARTYPE type, VARIANT* result) {
    switch (type) {
    case VT_I2:
        // Each branch checks the target's range before narrowing, so -1 overflows VT_UI4. A
        // boolean target only tests for zero.
        if (value < std::numeric_limits<SHORT>::min() || value > std::numeric_limits<SHORT>::max()) {
            return DISP_E_OVERFLOW;
        }
        result->iVal = static_cast<SHORT>(value);
        break;
    case VT_I4:
        if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) {
            return DISP_E_OVERFLOW;
        }
        result->lVal = static_cast<LONG>(value);
        break;
    case VT_UI4:
        if (value < 0 || value > std::numeric_limits<ULONG>::max()) {
            return DISP_E_OVERFLOW;
        }
        result->ulVal = static_cast<ULONG>(value);
        break;
    case VT_BOOL:
        result->boolVal = value == 0 ? VARIANT_FALSE : VARIANT_TRUE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    result->vt = type;
    return S_OK;
}

HRESULT ToInterface(const VARIANT& source, VARTYPE type, VARIANT* result) {
    // Only interface sources convert here. A null interface becomes a null pointer of the target
    // type without any QueryInterface call.
    if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) {
        return DISP_E_TYPEMISMATCH;
    }
    IUnknown* unknown = source.punkVal;
    void* converted = nullptr;
    if (unknown != nullptr) {
        const IID& iid = type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        // QueryInterface hands back an added reference, which the result variant then owns.
        if (FAILED(unknown->QueryInterface(iid, &converted))) {
            return DISP_E_TYPEMISMATCH;
        }
    }
    result->vt = type;
    if (type == VT_DISPATCH) {
        result->pdispVal = static_cast<IDispatch*>(converted);
    } else {
        result->punkVal = static_cast<IUnknown*>(converted);
    }
    return S_OK;
}

HRESULT Convert(const VARIANT& source, USHORT flags, VARTYPE type, VARIANT* result) {
    // A source that already has the target type gets a plain deep copy, even for types Convert
    // could not otherwise reach.
    if (source.vt == type) {
        return VariantCopy(result, &source);
    }
    // An unknown target gives DISP_E_BADVARTYPE, while a valid array or by-reference target is a
    // mismatch because conversion never builds one.
    if (!IsValidType(type) || (type & (VT_ARRAY | VT_BYREF))) {
        return (IsValidType(type) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE);
    }
    if (source.vt == VT_NULL || (source.vt & VT_ARRAY)) {
        return DISP_E_TYPEMISMATCH;
    }
    switch (type) {
    case VT_EMPTY:
        return S_OK;
    case VT_BSTR:
        return ToText(source, flags, result);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return ToInterface(source, type, result);
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    default:
        break;
    }
    // Text goes through the parser and other sources through IntegerOf, and both meet in
    // ToInteger's range checks; VT_BSTR "70000" converted to VT_I4 becomes 70000.
    if (source.vt == VT_BSTR) {
        int64_t value = 0;
        HRESULT hr = IntegerFromText(source.bstrVal, type, &value);
        return FAILED(hr) ? hr : ToInteger(value, type, result);
    }
    auto integer = IntegerOf(source);
    return integer ? ToInteger(*integer, type, result) : DISP_E_TYPEMISMATCH;
}

} // namespace

void VariantInit(VARIANT* variant) {
    std::memset(variant, 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANT* variant) {
    if (variant == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsValidType(variant->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // A by-reference variant owns nothing it points to, so only the tag is reset.
    if (!(variant->vt & VT_BYREF)) {
        if (variant->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(variant->parray);
            // A locked array makes the clear fail and leaves the variant unchanged.
            if (FAILED(hr)) {
                return hr;
            }
        } else if (variant->vt == VT_BSTR) {
            SysFreeString(variant->bstrVal);
        } else if ((variant->vt == VT_UNKNOWN || variant->vt == VT_DISPATCH) && variant->punkVal != nullptr) {
            variant->punkVal->Release();
        }
    }
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsValidType(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Copying onto itself does nothing; without this check the clear below would free the source
    // first.
    if (destination == source) {
        return S_OK;
    }
    // The destination is cleared before the copy is built, so if the copy then fails, the
    // destination is left empty.
    HRESULT hr = VariantClear(destination);
    if (FAILED(hr)) {
        return hr;
    }
    // The bitwise copy keeps the tag and any scalar value, and only the owned parts are then
    // replaced with fresh copies or extra references. A by-reference variant copies just its
    // pointer.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            hr = SafeArrayCopy(source->parray, &copy.parray);
        } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            hr = copy.bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal != nullptr) {
            source->punkVal->AddRef();
        }
    }
    if (SUCCEEDED(hr)) {
        *destination = copy;
    }
    return hr;
}

HRESULT VariantCopyInd(VARIANT* destination, const VARIANT* source) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    VARIANT borrowed;
    HRESULT hr = Dereference(source, &borrowed);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT copy;
    VariantInit(&copy);
    // The copy is built apart from destination, so a failed copy leaves destination unchanged. A
    // source that is the destination also stays readable until the copy exists.
    hr = VariantCopy(&copy, &borrowed);
    if (SUCCEEDED(hr)) {
        VariantClear(destination);
        *destination = copy;
    }
    return hr;
}

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsValidType(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VARIANT borrowed;
    HRESULT hr = Dereference(source, &borrowed);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT result;
    VariantInit(&result);
    hr = Convert(borrowed, flags, type, &result);
    if (SUCCEEDED(hr)) {
        // The source may be the destination, so it is cleared only once the result exists.
        VariantClear(destination);
        *destination = result;
    }
    return hr;
}
