// The page objects without windows: what they load, how edits (reported as their windows report
// them) change the current values and the dirty state, and what Apply writes to real controls.
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/PropertyNotifyRecorder.h"
#include "tests/connector/pages/PageSiteRecorder.h"

#include "connector/control/VarnexDispIds.h"
#include "connector/pages/PropConnection.h"
#include "connector/pages/PropTransmission.h"

#include "platform/com/TaskMem.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace control_test;
using Conn = CPropConnection::ControlId;
using Trans = CPropTransmission::ControlId;

// A control with a container's sink that records its puts.
struct RecordedControl {
    // The member initializers have run by now, so control and sink exist. Advising the sink on the
    // control's property-notify point is what lets TakeChanged see the control's puts.
    RecordedControl() {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
        EXPECT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    }
    IDispatch& Dispatch() { return *control.Get(); }
    // The properties put since the last call.
    std::vector<DISPID> TakeChanged() { return std::exchange(sink->changed, {}); }

    // Each RecordedControl holds its own new connector, so controls in one test share no state.
    ComPtr<CConnector> control = CConnector::Create();
    ComPtr<PropertyNotifyRecorder> sink = PropertyNotifyRecorder::Create();
    DWORD cookie = 0;
};

// Fixture over one page class: a new page, a site recorder and one recorded control per test.
// Tests call Attach, and TearDown detaches whatever was attached.
template <class Page>
class PageTest : public testing::Test {
protected:
    // The site is set before the objects. A failed ASSERT here ends only Attach, so the test body
    // goes on without a site or objects.
    void Attach(std::vector<RecordedControl*> controls) {
        std::vector<IUnknown*> objects;
        for (RecordedControl* control : controls) {
            // The page receives each connector through its IVarnex interface, as the object to
            // edit.
            objects.push_back(static_cast<IVarnex*>(control->control.Get()));
        }
        ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
        ASSERT_EQ(page->SetObjects(static_cast<ULONG>(objects.size()), objects.data()), S_OK);
    }
    // Objects are let go before the site, the reverse of Attach. These calls also run on a page
    // that was never attached.
    void TearDown() override {
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
    }

    ComPtr<Page> page = Page::Create();
    ComPtr<PageSiteRecorder> site = PageSiteRecorder::Create();
    RecordedControl first;
};

using ConnectionPageTest = PageTest<CPropConnection>;
using TransmissionPageTest = PageTest<CPropTransmission>;

// A page just loaded reports S_FALSE (clean). Apply then returns S_OK with no put and no status
// report to the site.
TEST_F(ConnectionPageTest, ALoadedPageIsCleanAndApplyWithoutEditsPutsNothing) {
    Attach({&first});
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(first.TakeChanged(), std::vector<DISPID>{});
    EXPECT_EQ(site->statusChanges, std::vector<DWORD>{});
}

// Changing the type is the page's first edit, so the site gets exactly one DIRTY report.
TEST_F(ConnectionPageTest, ChoosingParallelMarksDirtyAndApplyWritesTypeAndPort) {
    Attach({&first});
    page->OnSelected(Conn::kIOTypeList, eLPT);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(site->statusChanges, std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    // Index 1 of the parallel port list is LPT2, the Device checked below. This second edit sends
    // the site no further DIRTY.
    page->OnSelected(Conn::kPortList, 1);

    EXPECT_EQ(page->Apply(), S_OK);
    // Apply puts the type before the device, and only these two.
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::IOType, VarnexDispId::Device}));
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::IOType), eLPT);
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Device), u"LPT2");
    // A successful Apply clears the dirty state and tells the site VALIDATE after the earlier
    // DIRTY.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(site->statusChanges, (std::vector<DWORD>{PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_VALIDATE}));
}

// A loaded device that matches no list entry is never written back when other settings change.
TEST_F(ConnectionPageTest, APortOutsideTheListIsKeptWhileOtherSettingsChange) {
    ASSERT_EQ(Put(first.Dispatch(), VarnexDispId::Device, Text(u"COM7")), S_OK);
    // Drops the Device put made before Attach, so only Apply's puts are compared.
    first.TakeChanged();
    Attach({&first});
    page->OnSelected(Conn::kBaudList, 13); // "115200"
    // Parity index 1 is stored as E, as checked below.
    page->OnSelected(Conn::kParityList, 1);

    EXPECT_EQ(page->Apply(), S_OK);
    // Device is absent: the unlisted COM7 was not put again.
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::Baud, VarnexDispId::Parity}));
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Device), u"COM7");
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Baud), u"115200");
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Parity), u"E");
}

TEST_F(ConnectionPageTest, TheDeviceFollowsTheFieldOfTheChosenType) {
    Attach({&first});
    // Serial to File: the port name never becomes a file name; the file edit's text does.
    page->OnSelected(Conn::kIOTypeList, eFILE);
    page->OnTextChanged(Conn::kFileEdit, u"/tmp/capture.bin");
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::IOType, VarnexDispId::Device}));
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Device), u"/tmp/capture.bin");

    // File to Serial: no port matches the path, so none is chosen; back at File, the loaded path.
    page->OnSelected(Conn::kIOTypeList, eCOM);
    // After the Apply above, the page reloaded FILE and the path. Going to serial and back to File
    // restores that path, so every value equals the control's again.
    page->OnSelected(Conn::kIOTypeList, eFILE);
    // The page stays dirty once edited, even when the values came back to the loaded ones. Apply
    // still succeeds and puts nothing, because nothing differs.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(first.TakeChanged(), std::vector<DISPID>{});

    // Serial again: the path matches no port, so Apply writes the type and an empty Device.
    page->OnSelected(Conn::kIOTypeList, eCOM);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::IOType), eCOM);
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Device), u"");
}

// Edits are compared with the loaded text, so typing the loaded host leaves the page clean.
TEST_F(ConnectionPageTest, EditsMarkDirtyOnlyWhenTheyDifferFromTheLoadedText) {
    ASSERT_EQ(Put(first.Dispatch(), VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
    Attach({&first});
    page->OnTextChanged(Conn::kHostEdit, u"127.0.0.1");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    page->OnTextChanged(Conn::kServiceEdit, u"8080");
    page->OnClicked(Conn::kRtsCtsCheck, true);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    // Drops the Host put made before Attach.
    first.TakeChanged();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::Service, VarnexDispId::RTSCTS}));
    // A checked box is written as -1, the VARIANT_BOOL true value.
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::RTSCTS), -1);
}

// One edit over two controls: Apply writes Baud (index 8, 19200) to both and leaves each control's
// own Device alone.
TEST_F(ConnectionPageTest, ApplyWritesEveryEditToEveryControlAndNothingElse) {
    RecordedControl second;
    ASSERT_EQ(Put(second.Dispatch(), VarnexDispId::Device, Text(u"COM3")), S_OK);
    second.TakeChanged();
    Attach({&first, &second});
    page->OnSelected(Conn::kBaudList, 8); // "19200"

    EXPECT_EQ(page->Apply(), S_OK);
    for (RecordedControl* control : {&first, &second}) {
        EXPECT_EQ(control->TakeChanged(), std::vector<DISPID>{VarnexDispId::Baud});
        EXPECT_EQ(GetText(control->Dispatch(), VarnexDispId::Baud), u"19200");
    }
    // first never had a Device put, so COM1 is what a new connector holds.
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Device), u"COM1");
    EXPECT_EQ(GetText(second.Dispatch(), VarnexDispId::Device), u"COM3");
}

TEST_F(ConnectionPageTest, AChangeFromOutsideKeepsPendingEditsAndTheDirtyState) {
    Attach({&first});
    page->OnSelected(Conn::kBaudList, 0); // "110"
    // Another host changes the edited property and one the page has not touched.
    ASSERT_EQ(Put(first.Dispatch(), VarnexDispId::Baud, Text(u"300")), S_OK);
    ASSERT_EQ(Put(first.Dispatch(), VarnexDispId::Data, Text(u"7")), S_OK);
    // Puts from outside neither clear the dirty state nor replace the page's pending Baud edit.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    first.TakeChanged();

    EXPECT_EQ(page->Apply(), S_OK);
    // Apply writes only the page's own edit. Baud goes back from 300 to 110, while the outside
    // Data of 7 survives.
    EXPECT_EQ(first.TakeChanged(), std::vector<DISPID>{VarnexDispId::Baud});
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Baud), u"110");
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Data), u"7");
}

TEST_F(ConnectionPageTest, AVetoedPutFailsApplyAndLeavesThePageDirty) {
    Attach({&first});
    page->OnSelected(Conn::kBaudList, 0);
    page->OnSelected(Conn::kParityList, 2);
    // The sink vetoes the Baud put. Apply must fail with E_FAIL and keep both edits pending.
    first.sink->vetoed = VarnexDispId::Baud;

    EXPECT_EQ(page->Apply(), E_FAIL);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    // No put went through: the Parity edit, which follows Baud, was not written either, so Parity
    // still holds N.
    EXPECT_EQ(first.TakeChanged(), std::vector<DISPID>{});
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Parity), u"N");

    // DISPID_UNKNOWN vetoes nothing, so the retried Apply writes both pending edits in order.
    first.sink->vetoed = DISPID_UNKNOWN;
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::Baud, VarnexDispId::Parity}));
}

TEST_F(ConnectionPageTest, SetObjectsChecksItsArgumentsAndZeroLetsGoOfTheControls) {
    ComPtr<PageSiteRecorder> notAControl = PageSiteRecorder::Create();
    // An object without the IVarnex interface: SetObjects refuses it with E_NOINTERFACE.
    IUnknown* objects[] = {static_cast<IPropertyPageSite*>(notAControl.Get())};
    EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
    // A count of one with no array is E_POINTER.
    EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
    EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
    // A second site while one is set is E_UNEXPECTED. Passing null clears it, so a new site could
    // be set again.
    EXPECT_EQ(page->SetPageSite(site.Get()), E_UNEXPECTED);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);

    ComPtr<CConnector> control = CConnector::Create();
    IUnknown* controls[] = {static_cast<IVarnex*>(control.Get())};
    ASSERT_EQ(page->SetObjects(1, controls), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    // Neither the page nor its sink holds the control any more.
    EXPECT_EQ(control.Detach()->Release(), 0u);
}

// Every page names itself, has no help file and a positive width. It refuses Show, Move and
// Deactivate while it has never been activated.
TEST(PropertyPageInfo, NamesEachPageWithoutHelpAndNeedsAWindowForShowing) {
    const std::vector<std::tuple<ComPtr<IPropertyPage>, std::u16string, std::u16string>> pages{
        {CPropConnection::Create(), u"Connection", u"Connection Properties"},
        {CPropTransmission::Create(), u"Transmission", u"Transmission Properties"}};
    for (const auto& [page, title, description] : pages) {
        PROPPAGEINFO info{};
        ASSERT_EQ(page->GetPageInfo(&info), S_OK);
        EXPECT_EQ(std::u16string(info.pszTitle), title);
        EXPECT_EQ(std::u16string(info.pszDocString), description);
        EXPECT_EQ(info.pszHelpFile, nullptr);
        EXPECT_GT(info.size.cx, 0);
        // GetPageInfo hands over strings in COM task memory, which the caller frees.
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        EXPECT_EQ(page->Help(nullptr), E_NOTIMPL);
        EXPECT_EQ(page->TranslateAccelerator(nullptr), S_FALSE);
        EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
        const RECT rect{0, 0, 10, 10};
        EXPECT_EQ(page->Move(&rect), E_UNEXPECTED);
        EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
    }
}

// Prefix and Postfix store the escape text (for instance the two characters backslash and r),
// whether it was typed or taken from a list entry.
TEST_F(TransmissionPageTest, PrefixAndPostfixStoreTheEscapeOfTypedOrChosenEntries) {
    Attach({&first});
    page->OnTextChanged(Trans::kPrefixList, u"\\r");
    page->OnSelected(Trans::kPostfixList, 2); // "\r - CR"
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Prefix), u"\\r");
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Postfix), u"\\r");

    // A typed entry text keeps only its escape, the part before the dash separator.
    page->OnTextChanged(Trans::kPrefixList, u"\\n - LF");
    page->OnSelected(Trans::kPostfixList, 0); // the blank entry
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Prefix), u"\\n");
    // The blank entry stores an empty Postfix.
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Postfix), u"");
}

TEST_F(TransmissionPageTest, TypedNumbersAreWrittenAsTheControlTakesThem) {
    Attach({&first});
    page->OnTextChanged(Trans::kTimeoutEdit, u"-500");
    page->OnTextChanged(Trans::kNoOfBytesEdit, u"-5");
    // Starts the record empty, so only Apply's puts are compared.
    first.TakeChanged();
    EXPECT_EQ(page->Apply(), S_OK);
    // Apply puts NoOfBytes before Timeout, whatever the order of the edits.
    EXPECT_EQ(first.TakeChanged(), (std::vector<DISPID>{VarnexDispId::NoOfBytes, VarnexDispId::Timeout}));
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::Timeout), -500);
    // The control clamps the count to 0, and the page reloaded that: typing 0 is no edit.
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::NoOfBytes), 0);
    page->OnTextChanged(Trans::kNoOfBytesEdit, u"0");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // abc parses to 0, the reloaded count, so it is no edit either.
    page->OnTextChanged(Trans::kNoOfBytesEdit, u"abc");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST(TransmissionPageNumbers, TypedTextBecomesASigned32BitNumber) {
    // Leading spaces are skipped and an optional sign is taken. Digits are read up to the first
    // other character, with 0 when there are none. The result saturates at the signed 32-bit
    // limits: 2147483648 gives 2147483647. The minimum is written as -2147483647 - 1 so that only
    // int operands appear.
    const std::vector<std::pair<std::u16string, LONG>> cases{
        {u"250", 250},
        {u"-500", -500},
        {u"  42", 42},
        {u"+7", 7},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"12ab", 12},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"99999999999999999999", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, number] : cases) {
        // Each UTF-16 unit is narrowed to a char for the failure message, which is enough for
        // these ASCII texts.
        EXPECT_EQ(CPropTransmission::ParseNumber(text), number) << std::string(text.begin(), text.end());
    }
}

TEST_F(TransmissionPageTest, ChecksWriteMinusOneOrZero) {
    Attach({&first});
    // Unchecking Infinite counts as an edit, so the box loaded checked.
    page->OnClicked(Trans::kInfiniteCheck, false);
    page->OnClicked(Trans::kUseDelimiterCheck, true);
    page->OnClicked(Trans::kSendKeyStrokesCheck, true);
    page->OnTextChanged(Trans::kDelimiterEdit, u"\\x03");
    first.TakeChanged();
    EXPECT_EQ(page->Apply(), S_OK);
    // Puts follow the page's own order, not the order of the clicks.
    EXPECT_EQ(first.TakeChanged(),
              (std::vector<DISPID>{VarnexDispId::Timeout_Infinite, VarnexDispId::Delimiter,
                                   VarnexDispId::UseDelimiter, VarnexDispId::SendKeyStrokes}));
    // An unchecked box is written as 0, a checked one as -1.
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::Timeout_Infinite), 0);
    EXPECT_EQ(GetLong(first.Dispatch(), VarnexDispId::UseDelimiter), -1);
    EXPECT_EQ(GetText(first.Dispatch(), VarnexDispId::Delimiter), u"\\x03");
}

} // namespace
