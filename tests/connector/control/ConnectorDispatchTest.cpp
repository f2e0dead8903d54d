/*
 * Checks the control's dispatch surface from a bare test thread: methods and properties invoked by
 * DISPID through the Call helper, name lookup through GetIDsOfNames, the interfaces QueryInterface
 * answers, the fixed extent and the object-safety options. Each test gets a new CConnector from
 * the fixture, so settings made in one test never reach the next. StateText and ErrorText each
 * wrap one dispatch call and return its BSTR result as a std::u16string for plain comparisons.
 */
#include "tests/connector/control/ControlTestSupport.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using namespace control_test;

// Reads StateAsTxt with the state code as its one argument; a result other than S_OK becomes a
// test failure, not an abort.
std::u16string StateText(IDispatch& control, LONG state) {
    ComVariant text;
    EXPECT_EQ(
        Call(control, VarnexDispId::StateAsTxt, DISPATCH_PROPERTYGET, {ComVariant::FromLong(state)}, &text),
        S_OK);
    return std::u16string(ComBstr::CopyOf(text.bstrVal).View());
}

// TranslateErrorNo is a method, not a property get; the cast keeps the 32-bit pattern, so
// 0x80070005 arrives as a negative LONG.
std::u16string ErrorText(IDispatch& control, uint32_t hr) {
    ComVariant text;
    EXPECT_EQ(Call(control, VarnexDispId::TranslateErrorNo, DISPATCH_METHOD,
                   {ComVariant::FromLong(static_cast<LONG>(hr))}, &text),
              S_OK);
    return std::u16string(ComBstr::CopyOf(text.bstrVal).View());
}

class ConnectorDispatchTest : public testing::Test {
protected:
    IDispatch& Control() { return *control.Get(); }
    // Created anew for every test; Control() hands it out as IDispatch for the Call helper.
    ComPtr<CConnector> control = CConnector::Create();
};

TEST_F(ConnectorDispatchTest, StateTextsNameEventsAndHideTheOtherCodes) {
    // Event codes from the 1000 and 2000 ranges map to names; every other code here, -1 included,
    // gives one and the same fixed text.
    const std::pair<LONG, std::u16string> cases[] = {
        {1000, u"BREAK"},
        {1007, u"RXCHAR"},
        {1009, u"TXEMPTY"},
        {2000, u"READ"},
        {2005, u"CLOSE"},
        {2008, u"ROUTING_INTERFACE_CHANGE"},
        {2009, u"ADDRESS_LIST_CHANGE"},
        {1101, u"#########################"},
        {1203, u"#########################"},
        {3007, u"#########################"},
        {-1, u"#########################"},
    };
    for (const auto& [state, text] : cases) {
        EXPECT_EQ(StateText(Control(), state), text) << state;
    }
}

TEST_F(ConnectorDispatchTest, ErrorNumbersTranslateToTheSystemTextOrAFallback) {
    const std::u16string accessDenied = ErrorText(Control(), 0x80070005);
    // Only part of the message is checked because the system text may carry more words, but it
    // must hold no line break.
    EXPECT_NE(accessDenied.find(u"Access is denied"), std::u16string::npos);
    EXPECT_EQ(accessDenied.find(u'\n'), std::u16string::npos);
    // Codes without a system message give the fallback prefix plus eight upper-case hex digits:
    // 0x1234abcd becomes 1234ABCD.
    EXPECT_EQ(ErrorText(Control(), 0x8007FFFF), u"Unknown Error Code: 8007FFFF");
    EXPECT_EQ(ErrorText(Control(), 0x1234abcd), u"Unknown Error Code: 1234ABCD");
}

TEST_F(ConnectorDispatchTest, SettingsMethodsWorkByDispid) {
    EXPECT_EQ(Call(Control(), VarnexDispId::UseCodePage, DISPATCH_METHOD, {ComVariant::FromLong(65001)}),
              S_OK);
    EXPECT_EQ(Call(Control(), VarnexDispId::EscapeZeroBytes, DISPATCH_METHOD, {ComVariant::FromBool(true)}),
              S_OK);
    ComVariant bytesRead;
    // A control that has read nothing reports -1; Describe compares the variant's type as well as
    // its value.
    EXPECT_EQ(Call(Control(), VarnexDispId::GetNoOfBytesRead, DISPATCH_METHOD, {}, &bytesRead), S_OK);
    EXPECT_EQ(Describe(bytesRead), Describe(ComVariant::FromLong(-1)));
    // Code page and escape switch are not persisted: the stream of a new control is unchanged.
    EXPECT_EQ(control->IsDirty(), S_FALSE);
}

TEST_F(ConnectorDispatchTest, NamesResolveToTheirDispidsWhateverTheCase) {
    // Mixed spellings such as iotype and DEVICE show that lookup ignores case; AboutBox maps to
    // the standard negative DISPID.
    const std::pair<const char16_t*, DISPID> names[] = {
        {u"AboutBox", -552}, {u"iotype", 1},      {u"DEVICE", 2},
        {u"Host", 8},        {u"Open", 10},       {u"SendKeyStrokes", 28},
        {u"StateAsTxt", 37}, {u"RTSDefault", 43}, {u"EscapeZeroBytes", 47},
    };
    for (const auto& [name, dispid] : names) {
        LPOLESTR list[] = {const_cast<LPOLESTR>(name)};
        DISPID found = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, list, 1, LOCALE_USER_DEFAULT, &found), S_OK);
        EXPECT_EQ(found, dispid);
    }
    // One letter short of SendKeyStrokes, so lookup must match whole names rather than prefixes.
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"SendKeyStroke")};
    DISPID found = 0;
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &found), DISP_E_UNKNOWNNAME);
}

// The running number of a default instance name "vx" + eight hexadecimal digits + " #" + number.
int RunningNumber(const std::u16string& name) {
    const std::string text(name.begin(), name.end());
    EXPECT_EQ(text.substr(0, 2), "vx") << text;
    // Characters 2 to 9 must be lower-case hex digits: "vx0a1b2c3d #7" passes and yields 7.
    EXPECT_TRUE(std::all_of(text.begin() + 2, text.begin() + 10, [](char c) {
        return std::isxdigit(c) && !std::isupper(c);
    })) << text;
    EXPECT_EQ(text.substr(10, 2), " #") << text;
    return std::stoi(text.substr(12));
}

TEST_F(ConnectorDispatchTest, TheDefaultInstanceNameCountsControls) {
    ComPtr<CConnector> second = CConnector::Create();
    // Guards the fixed offsets RunningNumber reads: "vx", eight digits, " #" and at least one
    // digit make 13 characters.
    ASSERT_GE(control->DefaultInstanceName().size(), 13u);
    // The second control is created after the first, so its number is exactly one higher.
    EXPECT_EQ(RunningNumber(second->DefaultInstanceName()),
              RunningNumber(control->DefaultInstanceName()) + 1);
}

TEST_F(ConnectorDispatchTest, ItAnswersTheControlInterfacesThatExistHere) {
    const IID answered[] = {IID_IUnknown,
                            IID_IDispatch,
                            IID_IVarnex,
                            IInternalConnector::kIid,
                            IID_IConnectionPointContainer,
                            IID_IPersist,
                            IID_IPersistStreamInit,
                            IID_IPersistPropertyBag,
                            IID_IOleObject,
                            IID_ISupportErrorInfo,
                            IID_ISpecifyPropertyPages,
                            IID_IObjectSafety,
                            IID_ICategorizeProperties,
                            IID_IPerPropertyBrowsing};
    for (const IID& iid : answered) {
        ComPtr<IUnknown> object;
        EXPECT_EQ(control->QueryInterface(iid, object.ReceiveVoid()), S_OK) << GuidToString(iid);
    }
    // IViewObject: views and in-place activation do not exist on Linux.
    const IID viewObject{0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    ComPtr<IUnknown> view;
    EXPECT_EQ(control->QueryInterface(viewObject, view.ReceiveVoid()), E_NOINTERFACE);

    // Rich error information is offered for IID_IVarnex only, while plain IDispatch answers
    // S_FALSE.
    EXPECT_EQ(control->InterfaceSupportsErrorInfo(IID_IVarnex), S_OK);
    EXPECT_EQ(control->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    CLSID clsid{};
    EXPECT_EQ(control->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Varnex2);
}

TEST_F(ConnectorDispatchTest, TheExtentIsFixed) {
    SIZEL extent{};
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 847); // 32 pixels at 96 per inch, in 0.01 mm
    EXPECT_EQ(extent.cy, 847);
    // SetExtent accepts only the size the control already has; any other size, here 1000 wide,
    // gives E_FAIL.
    EXPECT_EQ(control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    SIZEL larger{1000, 847};
    EXPECT_EQ(control->SetExtent(DVASPECT_CONTENT, &larger), E_FAIL);
    DWORD status = 0;
    EXPECT_EQ(control->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 132497u);
}

TEST_F(ConnectorDispatchTest, ObjectSafetyOffersBothOptionsForAnsweredInterfaces) {
    DWORD supported = 0;
    DWORD enabled = 0;
    ASSERT_EQ(control->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // A new control offers both option bits and has none enabled.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(control->SetInterfaceSafetyOptions(IID_IDispatch, 3, 1), S_OK);
    // Options set through IDispatch show when asked through IPersistPropertyBag, so the enabled
    // set is one for the whole control, not one per interface.
    ASSERT_EQ(control->GetInterfaceSafetyOptions(IID_IPersistPropertyBag, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 1u);
    // A bit outside the supported set is refused with E_FAIL.
    EXPECT_EQ(control->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);
    const IID unknown{0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // For an interface the control does not answer, both the query and the setting give
    // E_NOINTERFACE.
    EXPECT_EQ(control->GetInterfaceSafetyOptions(unknown, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(control->SetInterfaceSafetyOptions(unknown, 1, 1), E_NOINTERFACE);
}

} // namespace
