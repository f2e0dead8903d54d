/*
 * Looks up members and carries out IDispatch calls against a table of DispatchMember entries.
 * GetIDsOfNames maps one name to a DISPID with ASCII case folding. Invoke selects the member by
 * DISPID and flags through Select, checks named arguments and the argument count, then coerces
 * each rgvarg entry into its parameter's VARTYPE in parameter order before calling the member's
 * call function with the object pointer. A failure at any step returns its HRESULT before the
 * member runs, and result is written only when the call succeeds.
 */
#include "platform/com/DispatchTable.h"

#include "platform/com/ComVariant.h"

#include <array>

namespace {

// Only A to Z are folded, so letters outside ASCII must match exactly.
OLECHAR FoldCase(OLECHAR c) {
    return c >= u'A' && c <= u'Z' ? static_cast<OLECHAR>(c - u'A' + u'a') : c;
}

// candidate must be NUL-terminated; its terminator is checked before each compare, so a shorter
// candidate ends the loop. "Text" matches "tEXT" but not "Texts", where candidate[4] is not 0.
bool NamesMatch(std::u16string_view name, LPCOLESTR candidate) {
    size_t i = 0;
    for (; i < name.size(); ++i) {
        if (candidate[i] == 0 || FoldCase(candidate[i]) != FoldCase(name[i])) {
            return false;
        }
    }
    return candidate[i] == 0;
}

// Checks the named arguments: a put names exactly its value (DISPID_PROPERTYPUT), nothing else may
// name any.
HRESULT CheckNamedArguments(const DispatchMember& member, const DISPPARAMS& params) {
    if (member.kind == DISPATCH_PROPERTYPUT) {
        // A put whose value is not named at all gets DISP_E_PARAMNOTOPTIONAL; a put naming
        // anything other than its value alone gets DISP_E_NONAMEDARGS.
        if (params.cNamedArgs == 0) {
            return DISP_E_PARAMNOTOPTIONAL;
        }
        if (params.cNamedArgs != 1 || params.rgdispidNamedArgs == nullptr ||
            params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_NONAMEDARGS;
        }
        return S_OK;
    }
    return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
}

// The index in rgvarg of the member's parameter `position`: positional arguments come in reverse
// order after the named ones, and a put's value (named) is rgvarg[0] and its last parameter.
UINT ArgumentIndex(const DispatchMember& member, const DISPPARAMS& params, UINT position) {
    // For a put with parameters (index, value) and cArgs 2, position 0 reads rgvarg[1] and the
    // value, at position 1, reads rgvarg[0]; for a three-argument method, position 0 reads
    // rgvarg[2].
    if (member.kind == DISPATCH_PROPERTYPUT && position + 1 == member.parameterCount) {
        return 0;
    }
    return params.cArgs - 1 - position;
}

HRESULT Coerce(VARIANT& source, VARTYPE type, VARIANT* target) {
    if (type == VT_VARIANT) {
        // VT_VARIANT takes the argument as it is, with VariantCopyInd following a by-reference
        // value to what it points to.
        return VariantCopyInd(target, &source);
    }
    // Any conversion failure, whatever its cause, is reported as DISP_E_TYPEMISMATCH.
    return FAILED(VariantChangeType(target, &source, 0, type)) ? DISP_E_TYPEMISMATCH : S_OK;
}

} // namespace

HRESULT DispatchTable::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const {
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (names == nullptr || ids == nullptr || count == 0 || names[0] == nullptr) {
        return E_INVALIDARG;
    }
    // Parameter names (names after the first) are not described, so they are always unknown.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    ids[0] = DISPID_UNKNOWN;
    for (const DispatchMember& member : members_) {
        if (NamesMatch(member.name, names[0])) {
            ids[0] = member.dispid;
            break;
        }
    }
    // A call that also asks for parameter ids fails with DISP_E_UNKNOWNNAME even when the name is
    // found, though ids[0] is still filled.
    return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

const DispatchMember* DispatchTable::Select(DISPID dispid, WORD flags) const {
    const DispatchMember* method = nullptr;
    const DispatchMember* getter = nullptr;
    const DispatchMember* putter = nullptr;
    // When two members share a DISPID and kind, the later one is kept.
    for (const DispatchMember& member : members_) {
        if (member.dispid != dispid) {
            continue;
        }
        if (member.kind == DISPATCH_METHOD) {
            method = &member;
        } else if (member.kind == DISPATCH_PROPERTYGET) {
            getter = &member;
        } else if (member.kind == DISPATCH_PROPERTYPUT) {
            putter = &member;
        }
    }
    // Put and putref both go to the put member; flags DISPATCH_METHOD | DISPATCH_PROPERTYGET (3)
    // with no method fall back to the getter.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        return putter;
    }
    if ((flags & DISPATCH_METHOD) && method != nullptr) {
        return method;
    }
    return (flags & DISPATCH_PROPERTYGET) ? getter : nullptr;
}

HRESULT DispatchTable::Invoke(void* object, DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, UINT* argumentError) const {
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (params == nullptr || (params->cArgs != 0 && params->rgvarg == nullptr)) {
        return E_INVALIDARG;
    }
    const DispatchMember* member = Select(dispid, flags);
    if (member == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT hr = CheckNamedArguments(*member, *params);
    if (FAILED(hr)) {
        return hr;
    }
    // Counts must match exactly, so no parameter is optional; for a put, cArgs includes the named
    // value.
    if (params->cArgs != member->parameterCount) {
        return DISP_E_BADPARAMCOUNT;
    }
    std::array<ComVariant, kMaxDispatchParameters> arguments;
    for (UINT position = 0; position < member->parameterCount; ++position) {
        const UINT index = ArgumentIndex(*member, *params, position);
        hr = Coerce(params->rgvarg[index], member->parameters[position], &arguments[position]);
        if (FAILED(hr)) {
            // argumentError receives the index in rgvarg, not the parameter position.
            if (argumentError != nullptr) {
                *argumentError = index;
            }
            return hr;
        }
    }
    ComVariant value;
    hr = member->call(object, arguments.data(), &value);
    if (SUCCEEDED(hr) && result != nullptr) {
        // Detach clears whatever result held before moving the value in; on failure, result is
        // left untouched.
        value.Detach(result);
    }
    return hr;
}
