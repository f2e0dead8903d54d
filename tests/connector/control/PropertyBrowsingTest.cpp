/*
 * Checks how the control serves a property browser: the predefined lists it offers (texts paired
 * with cookies), the value each cookie stands for, display strings for current values, and the
 * mapping of properties to categories and property pages. Each test gets a fresh control from the
 * fixture, so the defaults hold at the start: a serial device type, 9600 baud and no parity. Lists
 * and page arrays come back in task memory, which the helpers free after copying.
 */
#include "tests/connector/control/ControlTestSupport.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/TaskMem.h"

#include <gtest/gtest.h>

namespace {

using namespace control_test;

// Result and contents of one GetPredefinedStrings call, copied out of task memory.
struct Offered {
    HRESULT hr;
    std::vector<std::u16string> texts;
    std::vector<DWORD> cookies;
};

// The callee allocates each string and both counted arrays; the helper copies every string and
// frees it, then frees both arrays. Zero-initialising the structures keeps the loop and the copy
// at zero elements when the call fills nothing in, as for a property without a list.
Offered Strings(CConnector& control, DISPID dispid) {
    CALPOLESTR strings{};
    CADWORD cookies{};
    Offered offered{control.GetPredefinedStrings(dispid, &strings, &cookies), {}, {}};
    for (ULONG i = 0; i < strings.cElems; ++i) {
        offered.texts.emplace_back(strings.pElems[i]);
        CoTaskMemFree(strings.pElems[i]);
    }
    offered.cookies.assign(cookies.pElems, cookies.pElems + cookies.cElems);
    CoTaskMemFree(strings.pElems);
    CoTaskMemFree(cookies.pElems);
    return offered;
}

// Returns the cookie's value in Describe form, such as "2:6" for type and content, so one
// comparison checks both. The expected result defaults to S_OK, and a mismatch names the DISPID
// and cookie.
std::string Value(CConnector& control, DISPID dispid, DWORD cookie, HRESULT expected = S_OK) {
    ComVariant value;
    EXPECT_EQ(control.GetPredefinedValue(dispid, cookie, &value), expected) << dispid << "/" << cookie;
    return Describe(value);
}

// Checks the call's result against the expected one and returns the text whatever that result was.
std::u16string Display(CConnector& control, DISPID dispid, HRESULT expected) {
    ComBstr text;
    EXPECT_EQ(control.GetDisplayString(dispid, &text), expected) << dispid;
    return std::u16string(text.View());
}

// gtest builds a new fixture, and so a new control, for each test.
class PropertyBrowsingTest : public testing::Test {
protected:
    CConnector& Control() { return *control.Get(); }
    ComPtr<CConnector> control = CConnector::Create();
};

TEST_F(PropertyBrowsingTest, ListsOfferTheirTextsWithCountingCookies) {
    const Offered types = Strings(Control(), VarnexDispId::IOType);
    EXPECT_EQ(types.hr, S_OK);
    EXPECT_EQ(types.texts, (std::vector<std::u16string>{u"None", u"NULL", u"File", u"Serial", u"Parallel",
                                                        u"TCP", u"Bluetooth"}));
    // Cookies count up from 0 in list order, so for IOType a cookie is also the index of its text.
    EXPECT_EQ(types.cookies, (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6}));
    // Baud offers 16 rates, the last being 256000.
    EXPECT_EQ(Strings(Control(), VarnexDispId::Baud).texts.size(), 16u);
    EXPECT_EQ(Strings(Control(), VarnexDispId::Baud).texts.back(), u"256000");
    EXPECT_EQ(Strings(Control(), VarnexDispId::Stop).texts,
              (std::vector<std::u16string>{u"1", u"1.5", u"2"}));
    EXPECT_EQ(Strings(Control(), VarnexDispId::Parity).texts,
              (std::vector<std::u16string>{u"None", u"Even", u"Odd", u"Mark", u"Space"}));

    // A property without a list answers S_FALSE and leaves both arrays empty.
    const Offered none = Strings(Control(), VarnexDispId::Host);
    EXPECT_EQ(none.hr, S_FALSE);
    EXPECT_TRUE(none.texts.empty());
    EXPECT_TRUE(none.cookies.empty());
}

TEST_F(PropertyBrowsingTest, TheDeviceListFollowsTheDeviceType) {
    // The default device type is serial, so the list holds the COM ports with cookies 0 to 3.
    Offered serial = Strings(Control(), VarnexDispId::Device);
    EXPECT_EQ(serial.texts, (std::vector<std::u16string>{u"COM1", u"COM2", u"COM3", u"COM4"}));
    EXPECT_EQ(serial.cookies, (std::vector<DWORD>{0, 1, 2, 3}));

    // Device type 4 switches the list to the parallel ports.
    ASSERT_EQ(Put(Control(), VarnexDispId::IOType, ComVariant::FromLong(4)), S_OK);
    Offered parallel = Strings(Control(), VarnexDispId::Device);
    EXPECT_EQ(parallel.texts, (std::vector<std::u16string>{u"LPT1", u"LPT2"}));
    // Parallel cookies go on from 4 rather than restarting at 0, so a cookie names one device
    // across both lists; cookie 5 gives LPT2 below.
    EXPECT_EQ(parallel.cookies, (std::vector<DWORD>{4, 5}));
    EXPECT_EQ(Value(Control(), VarnexDispId::Device, 5), Describe(Text(u"LPT2")));

    // Type 5 has no device list: no strings, and asking for a cookie's value gets E_NOTIMPL.
    ASSERT_EQ(Put(Control(), VarnexDispId::IOType, ComVariant::FromLong(5)), S_OK);
    Offered tcp = Strings(Control(), VarnexDispId::Device);
    EXPECT_EQ(tcp.hr, S_FALSE);
    EXPECT_TRUE(tcp.texts.empty());
    Value(Control(), VarnexDispId::Device, 0, E_NOTIMPL);
}

TEST_F(PropertyBrowsingTest, CookiesStandForTheirValues) {
    // IOType values come back as VT_I2, with the cookie itself as the number.
    EXPECT_EQ(Value(Control(), VarnexDispId::IOType, 6), "2:6"); // VT_I2
    // Parity cookie 1, listed as Even, stands for the stored letter E rather than the listed word.
    EXPECT_EQ(Value(Control(), VarnexDispId::Parity, 1), Describe(Text(u"E")));
    EXPECT_EQ(Value(Control(), VarnexDispId::Baud, 13), Describe(Text(u"115200")));
    EXPECT_EQ(Value(Control(), VarnexDispId::Data, 0), Describe(Text(u"5")));
    EXPECT_EQ(Value(Control(), VarnexDispId::Stop, 1), Describe(Text(u"1.5")));
    // The first cookie past each list is refused. IOType has 7 entries (0 to 6) and Parity 5 (0 to
    // 4). Device 6 lies past the serial and parallel cookies 0 to 5.
    Value(Control(), VarnexDispId::IOType, 7, E_INVALIDARG);
    Value(Control(), VarnexDispId::Device, 6, E_INVALIDARG);
    Value(Control(), VarnexDispId::Parity, 5, E_INVALIDARG);
    // Timeout has no list, so its cookies are not implemented rather than invalid.
    Value(Control(), VarnexDispId::Timeout, 0, E_NOTIMPL);
    // Null output pointers are rejected with E_POINTER.
    EXPECT_EQ(Control().GetPredefinedValue(VarnexDispId::Baud, 0, nullptr), E_POINTER);
    CADWORD cookies{};
    EXPECT_EQ(Control().GetPredefinedStrings(VarnexDispId::Baud, nullptr, &cookies), E_POINTER);
}

TEST_F(PropertyBrowsingTest, DisplayStringsNameTypesAndParityAndLeaveOthersToTheBrowser) {
    // The default IOType 3 is shown by its list name Serial, and the stored parity N as None.
    EXPECT_EQ(Display(Control(), VarnexDispId::IOType, S_OK), u"Serial");
    EXPECT_EQ(Display(Control(), VarnexDispId::Parity, S_OK), u"None");
    EXPECT_EQ(Display(Control(), VarnexDispId::Baud, S_OK), u"9600");
    EXPECT_EQ(Display(Control(), VarnexDispId::Stop, S_OK), u"1");
    // For these DISPIDs the control gives no display string and answers S_FALSE, leaving the
    // browser to show the raw value.
    for (DISPID shownAsItIs : {2, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 31, 32, 34, 42, 43}) {
        Display(Control(), shownAsItIs, S_FALSE);
    }

    // Values without a display name are shown as they are, not reported as a memory shortage.
    ASSERT_EQ(Put(Control(), VarnexDispId::IOType, ComVariant::FromLong(9)), S_OK);
    ASSERT_EQ(Put(Control(), VarnexDispId::Parity, Text(u"e")), S_OK);
    Display(Control(), VarnexDispId::IOType, S_FALSE);
    Display(Control(), VarnexDispId::Parity, S_FALSE);
}

TEST_F(PropertyBrowsingTest, PropertiesMapToCategoriesAndPages) {
    // These DISPIDs belong to category 1, named Connection below.
    for (DISPID connection : {1, 2, 3, 4, 5, 6, 8, 9, 17, 18, 19, 42, 43}) {
        PROPCAT category = 0;
        EXPECT_EQ(Control().MapPropertyToCategory(connection, &category), S_OK);
        EXPECT_EQ(category, 1) << connection;
    }
    // These belong to category 2, Transmission.
    for (DISPID transmission : {20, 21, 22, 23, 24, 26, 28, 31, 32}) {
        PROPCAT category = 0;
        EXPECT_EQ(Control().MapPropertyToCategory(transmission, &category), S_OK);
        EXPECT_EQ(category, 2) << transmission;
    }
    PROPCAT category = 0;
    // 7 and 34 are in neither category and get E_FAIL.
    EXPECT_EQ(Control().MapPropertyToCategory(7, &category), E_FAIL);
    EXPECT_EQ(Control().MapPropertyToCategory(34, &category), E_FAIL);

    ComBstr name;
    // The two calls pass different locale values; each result is checked against the name shown.
    EXPECT_EQ(Control().GetCategoryName(1, 0x407, &name), S_OK);
    EXPECT_EQ(name.View(), u"Connection");
    EXPECT_EQ(Control().GetCategoryName(2, 0x409, &name), S_OK);
    EXPECT_EQ(name.View(), u"Transmission");
    // Only categories 1 and 2 exist.
    EXPECT_EQ(Control().GetCategoryName(3, 0x409, &name), E_FAIL);

    CLSID page{};
    // Parity's page is the connection page and Postfix's the transmission page; IsOpen has no page
    // and is refused with E_INVALIDARG.
    EXPECT_EQ(Control().MapPropertyToPage(VarnexDispId::Parity, &page), S_OK);
    EXPECT_EQ(page, CLSID_PropConnection);
    EXPECT_EQ(Control().MapPropertyToPage(VarnexDispId::Postfix, &page), S_OK);
    EXPECT_EQ(page, CLSID_PropTransmission);
    EXPECT_EQ(Control().MapPropertyToPage(VarnexDispId::IsOpen, &page), E_INVALIDARG);

    CAUUID pages{};
    // There are exactly two pages, connection first, and the caller frees the array.
    ASSERT_EQ(Control().GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_PropConnection);
    EXPECT_EQ(pages.pElems[1], CLSID_PropTransmission);
    CoTaskMemFree(pages.pElems);
}

} // namespace
