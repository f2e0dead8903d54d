/*
 * Checks IDispatch support built from a static table of bound member functions. CSample implements
 * a dual interface plus one extra method. kMembers binds each member to a name, a DISPID and an
 * invoke kind, and DispatchBinder derives the VARIANT types of the parameters and of the
 * [out,retval] result from each signature, as the static_asserts confirm. The fixture's Call packs
 * arguments given in natural order into DISPPARAMS and calls Invoke, so tests can check coercion,
 * argument order, error codes, name lookup and QueryInterface.
 */
#include "platform/com/DispatchTable.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ConnectionPointInterfaces.h"
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dual interface of the kind a control exposes: properties, methods with [out,retval], an indexed get.
struct ISample : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid{0x5A3C1E01, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    virtual HRESULT get_Count(LONG* value) = 0;
    virtual HRESULT put_Count(LONG value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT Write(LONG count, SHORT flags, BSTR data, LONG* written) = 0;
    virtual HRESULT get_ItemName(LONG index, BSTR* name) = 0;
    virtual HRESULT Fail() = 0;
    virtual HRESULT Size(VARIANT values, LONG* size) = 0;
};

// With int32_t as the underlying type, the binder maps e_Mode to VT_I4, as the static_assert on
// kMembers[8] checks.
enum e_Mode : int32_t { eModeA = 1, eModeB = 2 };

class CSample final : public ComObject<CSample, DispatchImpl<ISample, CSample>> {
public:
    HRESULT get_Count(LONG* value) override {
        *value = count;
        return S_OK;
    }
    HRESULT put_Count(LONG value) override {
        count = value;
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* value) override {
        *value = enabled;
        return S_OK;
    }
    HRESULT put_Enabled(VARIANT_BOOL value) override {
        enabled = value;
        return S_OK;
    }
    HRESULT Write(LONG countArgument, SHORT flags, BSTR data, LONG* written) override {
        lastFlags = flags;
        // Building the string from SysStringLen, rather than stopping at the first NUL, keeps
        // embedded NULs, which the Write test compares.
        lastData = std::u16string(data, SysStringLen(data));
        *written = countArgument + static_cast<LONG>(SysStringLen(data));
        return S_OK;
    }
    HRESULT get_ItemName(LONG index, BSTR* name) override {
        *name = SysAllocString(index == 1 ? u"one" : u"other");
        return S_OK;
    }
    // Invoke returns this HRESULT unchanged, as the last error case expects.
    HRESULT Fail() override { return MakeHResult(0x80070015); }
    HRESULT Size(VARIANT values, LONG* size) override {
        *size = values.vt;
        return S_OK;
    }
    // Not part of ISample: the table binds this member directly, which lets a test check an enum
    // parameter.
    HRESULT SetMode(e_Mode value) {
        mode = value;
        return S_OK;
    }

    static std::span<const DispatchMember> DispatchMembers();

    LONG count = 0;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    SHORT lastFlags = 0;
    std::u16string lastData;
    e_Mode mode = eModeA;
};

using Members = DispatchBinder<CSample>;
// The get and put of a property share a DISPID and differ only in invoke kind. ItemName and Fail
// are bound for one kind each, so the other kind reports DISP_E_MEMBERNOTFOUND. The static_asserts
// below index this array by position, so reordering entries breaks them.
constexpr DispatchMember kMembers[] = {
    Members::Bind<&CSample::get_Count>(u"Count", 1, DISPATCH_PROPERTYGET),
    Members::Bind<&CSample::put_Count>(u"Count", 1, DISPATCH_PROPERTYPUT),
    Members::Bind<&CSample::get_Enabled>(u"Enabled", 2, DISPATCH_PROPERTYGET),
    Members::Bind<&CSample::put_Enabled>(u"Enabled", 2, DISPATCH_PROPERTYPUT),
    Members::Bind<&CSample::Write>(u"Write", 13, DISPATCH_METHOD),
    Members::Bind<&CSample::get_ItemName>(u"ItemName", 37, DISPATCH_PROPERTYGET),
    Members::Bind<&CSample::Fail>(u"Fail", 14, DISPATCH_METHOD),
    Members::Bind<&CSample::Size>(u"Size", 40, DISPATCH_METHOD),
    Members::Bind<&CSample::SetMode>(u"SetMode", 41, DISPATCH_METHOD),
};

std::span<const DispatchMember> CSample::DispatchMembers() {
    return kMembers;
}

// Write's LONG* becomes the result rather than a fourth parameter, leaving three: LONG, then SHORT
// as VT_I2, then BSTR as VT_BSTR.
static_assert(kMembers[4].parameterCount == 3 && kMembers[4].parameters[1] == VT_I2 &&
              kMembers[4].parameters[2] == VT_BSTR && kMembers[4].result == VT_I4);
static_assert(kMembers[3].parameters[0] == VT_BOOL && kMembers[8].parameters[0] == VT_I4);

class DispatchTableTest : public testing::Test {
protected:
    // Arguments in natural order; Invoke receives them reversed, as COM passes them.
    HRESULT Call(DISPID id, WORD flags, std::vector<ComVariant> arguments, VARIANT* result = nullptr,
                 UINT* argumentError = nullptr) {
        // rgvarg lists the last argument first. These copies share any BSTR or array with
        // arguments, which lives until Invoke returns.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPID named = DISPID_PROPERTYPUT;
        // Only an exact DISPATCH_PROPERTYPUT marks its argument as the named DISPID_PROPERTYPUT; a
        // put without that name fails with DISP_E_PARAMNOTOPTIONAL, as checked later.
        DISPPARAMS params{reversed.data(), &named, static_cast<UINT>(reversed.size()),
                          flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return sample->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr,
                              argumentError);
    }

    static ComVariant Text(std::u16string_view text) {
        // Giving the length explicitly keeps embedded NULs and allows an empty string.
        return ComVariant::FromBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    }

    ComPtr<CSample> sample = CSample::Create();
};

TEST_F(DispatchTableTest, PutAndGetCoerceToTheDeclaredTypes) {
    // The string "250" is coerced to the declared LONG parameter.
    ASSERT_EQ(Call(1, DISPATCH_PROPERTYPUT, {Text(u"250")}), S_OK);
    EXPECT_EQ(sample->count, 250);
    // The long 7 is coerced to VARIANT_BOOL and arrives as VARIANT_TRUE.
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYPUT, {ComVariant::FromLong(7)}), S_OK);
    EXPECT_EQ(sample->enabled, VARIANT_TRUE);

    ComVariant result;
    // GET and METHOD combined are accepted for a property get, and the result is typed from the
    // getter's out parameter.
    ASSERT_EQ(Call(1, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 250);
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
}

TEST_F(DispatchTableTest, MethodTakesArgumentsInOrderAndGivesItsRetval) {
    ComVariant result;
    // Trace: 10 goes to countArgument, "3" is coerced to the SHORT flags value 3, and the
    // three-character BSTR gives a result of 10 + 3 = 13.
    ASSERT_EQ(Call(13, DISPATCH_METHOD,
                   {ComVariant::FromLong(10), Text(u"3"), Text(std::u16string_view(u"a\0c", 3))}, &result),
              S_OK);
    EXPECT_EQ(sample->lastFlags, 3);
    EXPECT_EQ(sample->lastData, std::u16string(u"a\0c", 3)) << "the BSTR reaches the method whole";
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 13);

    ASSERT_EQ(Call(37, DISPATCH_PROPERTYGET, {Text(u"1")}, &result), S_OK) << "an indexed property get";
    EXPECT_EQ(std::u16string(result.bstrVal), u"one");

    // The long 2 reaches SetMode as eModeB.
    ASSERT_EQ(Call(41, DISPATCH_METHOD, {ComVariant::FromLong(2)}), S_OK);
    EXPECT_EQ(sample->mode, eModeB);

    LONG referenced = 5;
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_I4 | VT_BYREF;
    byReference.plVal = &referenced;
    std::vector<ComVariant> arguments(1);
    // Assigning through the VARIANT base stores the VT_BYREF value as it is; Invoke dereferences
    // it, so put_Count receives 5.
    static_cast<VARIANT&>(arguments[0]) = byReference;
    ASSERT_EQ(Call(1, DISPATCH_PROPERTYPUT, arguments), S_OK);
    EXPECT_EQ(sample->count, 5);
}

TEST_F(DispatchTableTest, VariantParameterSeesTheArgumentAsItIs) {
    ComVariant array;
    array.vt = VT_ARRAY | VT_I4;
    array.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    ComVariant result;
    ASSERT_EQ(Call(40, DISPATCH_METHOD, {array}, &result), S_OK);
    EXPECT_EQ(result.lVal, VT_ARRAY | VT_I4);
}

TEST_F(DispatchTableTest, ReportsCallErrors) {
    struct Case {
        DISPID id;
        WORD flags;
        std::vector<ComVariant> arguments;
        HRESULT expected;
    };
    // In order: DISPID 99 is unknown; Write gets one of its three arguments; a put gets no value;
    // "many" does not convert to LONG; "x" does not convert to SHORT; ItemName has only a get;
    // Fail is bound only as a method.
    const Case cases[] = {
        {99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {13, DISPATCH_METHOD, {ComVariant::FromLong(1)}, DISP_E_BADPARAMCOUNT},
        {1, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
        {1, DISPATCH_PROPERTYPUT, {Text(u"many")}, DISP_E_TYPEMISMATCH},
        {13, DISPATCH_METHOD, {ComVariant::FromLong(1), Text(u"x"), Text(u"")}, DISP_E_TYPEMISMATCH},
        {37, DISPATCH_PROPERTYPUT, {Text(u"1"), Text(u"x")}, DISP_E_MEMBERNOTFOUND},
        {14, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
        {14, DISPATCH_METHOD, {}, MakeHResult(0x80070015)},
    };
    for (const Case& entry : cases) {
        ComVariant result;
        EXPECT_EQ(Call(entry.id, entry.flags, entry.arguments, &result), entry.expected)
            << "DISPID " << entry.id << " flags " << entry.flags;
        // After each failure the result VARIANT is still empty.
        EXPECT_EQ(result.vt, VT_EMPTY);
    }

    UINT argumentError = 99;
    EXPECT_EQ(
        Call(13, DISPATCH_METHOD, {ComVariant::FromLong(1), Text(u"x"), Text(u"")}, nullptr, &argumentError),
        DISP_E_TYPEMISMATCH);
    // The arguments 1, "x", "" are reversed to "", "x", 1 in rgvarg, so the failing "x" sits at
    // index 1.
    EXPECT_EQ(argumentError, 1u) << "index in rgvarg (reversed) of the second argument";

    VARIANT value = ComVariant::FromLong(1);
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(sample->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    // A non-null riid makes Invoke fail with DISP_E_UNKNOWNINTERFACE even for a valid get.
    EXPECT_EQ(sample->Invoke(1, ISample::kIid, 0, DISPATCH_PROPERTYGET, &unnamed, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTableTest, NamesResolveWithoutRegardToCase) {
    std::u16string name = u"wRiTe";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    // The match ignores case, so "wRiTe" finds Write's DISPID 13, while "Writer" matches nothing
    // and sets the id to DISPID_UNKNOWN.
    ASSERT_EQ(sample->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 13);

    std::u16string unknown = u"Writer";
    names[0] = unknown.data();
    EXPECT_EQ(sample->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    UINT count = 9;
    // No type information is offered, so the count is set to 0.
    EXPECT_EQ(sample->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DispatchTableTest, QueryInterfaceFindsTheDualChain) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(sample.QueryInterface(&dispatch), S_OK);
    ComPtr<ISample> typed;
    ASSERT_EQ(dispatch.QueryInterface(&typed), S_OK);
    // ISample derives from IDispatch, so both queries yield the same pointer; CSample offers no
    // connection point container, hence E_NOINTERFACE below.
    EXPECT_EQ(static_cast<IDispatch*>(typed.Get()), dispatch.Get());
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(sample.QueryInterface(&unknown), S_OK);
    ComPtr<IConnectionPointContainer> none;
    EXPECT_EQ(sample.QueryInterface(&none), E_NOINTERFACE);
}

} // namespace
