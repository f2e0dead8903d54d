#pragma once

#include "platform/com/Dispatch.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// A table-driven IDispatch. A component describes each member once (name, DISPID, kind) and binds it
// to its C++ method; the parameter types and an [out,retval] last parameter are read from the
// method's signature:
//
//     using Members = DispatchBinder<CThing>;
//     static constexpr DispatchMember kMembers[] = {
//         Members::Bind<&CThing::get_Name>(u"Name", 1, DISPATCH_PROPERTYGET),  // (BSTR* pVal)
//         Members::Bind<&CThing::put_Name>(u"Name", 1, DISPATCH_PROPERTYPUT),  // (BSTR newVal)
//         Members::Bind<&CThing::Write>(u"Write", 2, DISPATCH_METHOD),  // (LONG, BSTR, LONG* retval)
//     };
//     class CThing : public ComObject<CThing, DispatchImpl<IThing, CThing>> {
//         static std::span<const DispatchMember> DispatchMembers() { return kMembers; }
//     };
//
// Parameter types: SHORT (VT_I2), VARIANT_BOOL (VT_BOOL), LONG (VT_I4), ULONG (VT_UI4), a 32-bit enum
// (VT_I4), BSTR (VT_BSTR, borrowed for the call) and VARIANT (any type, borrowed). A last parameter
// that points to one of these is the [out,retval].
//
// Invoke coerces each argument to its declared type (VariantChangeType, by-reference arguments
// followed), then calls. Failures: DISP_E_MEMBERNOTFOUND for an unknown DISPID or kind,
// DISP_E_BADPARAMCOUNT for a wrong count, DISP_E_TYPEMISMATCH (with the argument's index in
// *argumentError) for an argument that does not convert, DISP_E_PARAMNOTOPTIONAL for a put without
// the DISPID_PROPERTYPUT named argument, DISP_E_NONAMEDARGS for other named arguments. A failure of
// the method itself is Invoke's result. GetIDsOfNames ignores case; no type information is offered.

inline constexpr UINT kMaxDispatchParameters = 4;

struct DispatchMember {
    std::u16string_view name;
    DISPID dispid;
    WORD kind; // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    UINT parameterCount;
    VARTYPE parameters[kMaxDispatchParameters];
    VARTYPE result; // VT_EMPTY: no [out,retval]
    // Calls the method on `object` with the coerced arguments in declaration order.
    HRESULT (*call)(void* object, VARIANT* arguments, VARIANT* result);
};

namespace dispatch_detail {

template <class P>
constexpr VARTYPE VarTypeOf() {
    if constexpr (std::is_same_v<P, VARIANT_BOOL>) {
        return VT_BOOL;
    } else if constexpr (std::is_same_v<P, SHORT>) {
        return VT_I2;
    } else if constexpr (std::is_same_v<P, LONG>) {
        return VT_I4;
    } else if constexpr (std::is_same_v<P, ULONG>) {
        return VT_UI4;
    } else if constexpr (std::is_enum_v<P> && sizeof(P) == sizeof(LONG)) {
        return VT_I4;
    } else if constexpr (std::is_same_v<P, BSTR>) {
        return VT_BSTR;
    } else if constexpr (std::is_same_v<P, VARIANT>) {
        return VT_VARIANT;
    } else {
        return VT_NULL; // not a dispatch type
    }
}

template <class P>
constexpr bool IsDispatchType = VarTypeOf<P>() != VT_NULL;

template <class P>
constexpr bool IsRetval = std::is_pointer_v<P>&& IsDispatchType<std::remove_pointer_t<P>>;

template <class P>
P ArgumentOf(VARIANT& value) {
    if constexpr (std::is_same_v<P, VARIANT_BOOL>) {
        return value.boolVal;
    } else if constexpr (std::is_same_v<P, SHORT>) {
        return value.iVal;
    } else if constexpr (std::is_same_v<P, LONG>) {
        return value.lVal;
    } else if constexpr (std::is_same_v<P, ULONG>) {
        return value.ulVal;
    } else if constexpr (std::is_enum_v<P>) {
        return static_cast<P>(value.lVal);
    } else if constexpr (std::is_same_v<P, BSTR>) {
        return value.bstrVal;
    } else {
        return value;
    }
}

template <class P>
void StoreResult(P& value, VARIANT* result) {
    if constexpr (std::is_same_v<P, VARIANT>) {
        *result = value;
    } else {
        result->vt = VarTypeOf<P>();
        if constexpr (std::is_same_v<P, VARIANT_BOOL>) {
            result->boolVal = value;
        } else if constexpr (std::is_same_v<P, SHORT>) {
            result->iVal = value;
        } else if constexpr (std::is_same_v<P, LONG>) {
            result->lVal = value;
        } else if constexpr (std::is_same_v<P, ULONG>) {
            result->ulVal = value;
        } else if constexpr (std::is_enum_v<P>) {
            result->lVal = static_cast<LONG>(value);
        } else {
            result->bstrVal = value;
        }
    }
}

template <class Method>
struct MethodTraits;

template <class C, class... P>
struct MethodTraits<HRESULT (C::*)(P...)> {
    using Parameters = std::tuple<P...>;
    static constexpr size_t kCount = sizeof...(P);
};

template <class Parameters, size_t Count>
constexpr bool LastIsRetval() {
    if constexpr (Count == 0) {
        return false;
    } else {
        return IsRetval<std::tuple_element_t<Count - 1, Parameters>>;
    }
}

template <class T, auto Method>
struct Binding {
    using Traits = MethodTraits<decltype(Method)>;
    using Parameters = typename Traits::Parameters;
    static constexpr bool kHasResult = LastIsRetval<Parameters, Traits::kCount>();
    static constexpr size_t kInputs = kHasResult ? Traits::kCount - 1 : Traits::kCount;
    static_assert(kInputs <= kMaxDispatchParameters, "too many dispatch parameters");

    template <size_t... I>
    static HRESULT CallWith(T& object, VARIANT* arguments, VARIANT* result, std::index_sequence<I...>) {
        if constexpr (kHasResult) {
            using Out = std::remove_pointer_t<std::tuple_element_t<Traits::kCount - 1, Parameters>>;
            Out value{};
            HRESULT hr =
                (object.*Method)(ArgumentOf<std::tuple_element_t<I, Parameters>>(arguments[I])..., &value);
            if (SUCCEEDED(hr)) {
                StoreResult(value, result);
            }
            return hr;
        } else {
            (void)result;
            return (object.*Method)(ArgumentOf<std::tuple_element_t<I, Parameters>>(arguments[I])...);
        }
    }

    static HRESULT Call(void* object, VARIANT* arguments, VARIANT* result) {
        return CallWith(*static_cast<T*>(object), arguments, result, std::make_index_sequence<kInputs>{});
    }

    template <size_t... I>
    static constexpr DispatchMember Describe(std::u16string_view name, DISPID dispid, WORD kind,
                                             std::index_sequence<I...>) {
        static_assert((IsDispatchType<std::tuple_element_t<I, Parameters>> && ...),
                      "a parameter type that IDispatch cannot carry");
        DispatchMember member{
            name,     dispid, kind, kInputs, {VarTypeOf<std::tuple_element_t<I, Parameters>>()...},
            VT_EMPTY, &Call};
        if constexpr (kHasResult) {
            member.result =
                VarTypeOf<std::remove_pointer_t<std::tuple_element_t<Traits::kCount - 1, Parameters>>>();
        }
        return member;
    }
};

} // namespace dispatch_detail

template <class T>
struct DispatchBinder {
    template <auto Method>
    static constexpr DispatchMember Bind(std::u16string_view name, DISPID dispid, WORD kind) {
        using Binding = dispatch_detail::Binding<T, Method>;
        return Binding::Describe(name, dispid, kind, std::make_index_sequence<Binding::kInputs>{});
    }
};

// Invoke and GetIDsOfNames over a member table.
class DispatchTable {
public:
    constexpr explicit DispatchTable(std::span<const DispatchMember> members) : members_(members) {}

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* object, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   UINT* argumentError) const;

private:
    const DispatchMember* Select(DISPID member, WORD flags) const;

    std::span<const DispatchMember> members_;
};

// Implements IDispatch for `Interface` (IDispatch or a dual interface) from Derived's table, which
// Derived gives through `static std::span<const DispatchMember> DispatchMembers()`.
template <class Interface, class Derived>
class DispatchImpl : public Interface {
public:
    using Base = typename Interface::Base;
    static constexpr IID kIid = Interface::kIid;

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return DispatchTable(Derived::DispatchMembers()).GetIDsOfNames(riid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT* argumentError) override {
        return DispatchTable(Derived::DispatchMembers())
            .Invoke(static_cast<Derived*>(this), member, riid, flags, params, result, argumentError);
    }
};
