// The pages, the property frame and the About box in real windows, created through the registered
// connector as a host creates them (so libvarnex2.so loads libvarnex2ui.so the real way) under a
// window this test owns. Edits are made as the toolkit reports them: a control is set and sent its
// own event, or typed into with real keys.
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/PropertyNotifyRecorder.h"
#include "tests/connector/pages/PageSiteRecorder.h"
#include "tests/platform/com/ScopedApartment.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/com/PropertyPageInterfaces.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

using namespace control_test;
using testing_support::ScopedModalAnswers;

// Control ids of the pages' windows.
enum Connection : int {
    // Window ids the pages give their controls; Find looks them up under parent.
    kXOnXOff = 201,
    kPort = 202,
    kBaud = 203,
    kData = 204,
    kStop = 205,
    kParity = 206,
    kRtsCts = 207,
    kDtrDsr = 208,
    kPortLabel = 209,
    kBaudLabel = 210,
    kDataLabel = 211,
    kStopLabel = 212,
    kParityLabel = 213,
    kProtocol = 214,
    kIOType = 216,
    kAddressLabel = 217,
    kHost = 219,
    kChooseFile = 220,
    kHostLabel = 221,
    kServiceLabel = 222,
    kService = 223,
    kFile = 224,
    kFileLabel = 225,
    kAbout = 226,
};
// These reuse 222 to 226 from the Connection page. Each test therefore closes one page before
// opening the other, so Find sees only one set.
enum Transmission : int {
    kNoOfBytes = 222,
    kTimeout = 223,
    kInfinite = 224,
    kDelimiter = 225,
    kIncludeDelimiter = 226,
    kUseDelimiter = 227,
    kSendKeyStrokes = 228,
    kPrefix = 236,
    kPostfix = 237,
};

// UTF-8 narrow text, so comparisons and failure messages use plain std::string.
std::string Narrow(const wxString& text) {
    return text.utf8_string();
}

// Without a window manager the keyboard follows the pointer: keys typed through XTest reach the
// window under it.
void PointAt(wxWindow& window) {
    // Aims 4 pixels in from the window's top-left corner on screen. It then lets 50 ms of events
    // run, so the move lands before any key is sent.
    wxUIActionSimulator().MouseMove(window.GetScreenRect().GetPosition() + wxPoint(4, 4));
    testing_support::YieldFor(std::chrono::milliseconds(50));
}

// Ends a dialog that a driver failed to close, so that the test fails instead of hanging.
void EnsureClosed(wxDialog& dialog) {
    // Still modal means the driver's close did not end the loop. EndModal with wxID_ABORT makes
    // ShowModal return, so the caller goes on.
    if (dialog.IsModal()) {
        ADD_FAILURE() << "\"" << Narrow(dialog.GetTitle()) << "\" stayed open";
        dialog.EndModal(wxID_ABORT);
    }
}

// Saves what the screen shows when DRAVIK_SCREENSHOTS names a folder (for the closing notes).
void Screenshot(const std::string& name) {
    // Unset by default, so normal runs take no screenshots.
    if (const char* folder = std::getenv("DRAVIK_SCREENSHOTS")) {
        // Waits 300 ms so pending paints reach the screen first.
        testing_support::YieldFor(std::chrono::milliseconds(300));
        // The import command grabs the whole root window into folder/name.png; a non-zero exit
        // fails the test.
        const std::string command = "import -window root " + std::string(folder) + "/" + name + ".png";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

// A container's client site whose control site shows its own property frame.
class ContainerSite final : public ComObject<ContainerSite, IOleClientSite, IOleControlSite> {
public:
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    // S_OK tells the control that the container showed a frame, so the control shows none of its
    // own. The count lets a test check that it was asked once.
    HRESULT ShowPropertyFrame() override {
        ++framesShown;
        return S_OK;
    }
    int framesShown = 0;
};

// Each test registers the connector into a registry in its own temporary folder and checks the COM
// apartment. It creates one control through its class id and gives pages a shown host window to
// live in.
class PropertyPagesGuiTest : public testing::Test {
protected:
    void SetUp() override {
        // The library is registered by its canonical absolute path. canonical throws if the file
        // is missing, and the command's output is discarded.
        const std::string command = std::string(REGSVR_COMMAND) + " " +
                                    std::filesystem::canonical(VARNEX_LIBRARY).string() + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // system returns a wait status: registration must have exited normally with code 0, not
        // been ended by a signal.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The apartment was started when the fixture was built; its result is checked only here.
        ASSERT_EQ(apartment.Result(), S_OK);
        // Created after registration, so CoCreateInstance finds the class through the fresh
        // registry.
        control = NewControl();
        host = new wxFrame(nullptr, wxID_ANY, "Host", wxDefaultPosition, wxSize(700, 400));
        // Pages are activated inside this panel, and Find searches only below it.
        parent = new wxPanel(host);
        host->Show();
        // Windows must be mapped before any test moves the pointer or types into them.
        ASSERT_TRUE(testing_support::WaitUntilShown(*host));
    }
    void TearDown() override {
        // Pages still open are deactivated and let go first, while their parent windows still
        // exist.
        for (const ComPtr<IPropertyPage>& page : pages) {
            page->Deactivate();
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
        }
        pages.clear();
        // Destroy on a top-level frame only schedules its deletion; the 20 ms yield lets it happen
        // before the next test.
        host->Destroy();
        testing_support::YieldFor(std::chrono::milliseconds(20));
    }

    ComPtr<IDispatch> NewControl() {
        // On failure the EXPECT records it, and the returned pointer is empty.
        ComPtr<IDispatch> created;
        EXPECT_EQ(CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   created.ReceiveVoid()),
                  S_OK);
        return created;
    }

    // The control's puts from now on.
    ComPtr<PropertyNotifyRecorder> Record(IDispatch& recorded) {
        ComPtr<PropertyNotifyRecorder> recorder = PropertyNotifyRecorder::Create();
        ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(recorded.QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid()), S_OK);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(recorder.Get(), &cookie), S_OK);
        // The connection point holds the recorder too. The returned pointer is how the test reads
        // the changed, requested and vetoed lists.
        return recorder;
    }

    // A page by class id over the given controls, active in the host's window.
    IPropertyPage& OpenPage(const CLSID& clsid, std::vector<IDispatch*> objects = {}) {
        // No objects given means the fixture's control.
        if (objects.empty()) {
            objects.push_back(control.Get());
        }
        ComPtr<IPropertyPage> page;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.ReceiveVoid()),
            S_OK);
        // The site comes first, then the objects, and the window last: Activate builds the page's
        // windows under parent, 400 by 250 pixels at its origin.
        EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
        std::vector<IUnknown*> unknowns(objects.begin(), objects.end());
        EXPECT_EQ(page->SetObjects(static_cast<ULONG>(unknowns.size()), unknowns.data()), S_OK);
        const RECT rect{0, 0, 400, 250};
        EXPECT_EQ(page->Activate(static_cast<wxWindow*>(parent), &rect, TRUE), S_OK);
        EXPECT_EQ(page->Show(SW_SHOW), S_OK);
        // The vector keeps the page alive. The returned reference is to the page object itself, so
        // it stays valid when the vector grows.
        pages.push_back(page);
        return *page.Get();
    }
    void ClosePage() {
        // Undoes the latest OpenPage in reverse: windows, objects, then site. pop_back drops the
        // fixture's reference.
        IPropertyPage& page = *pages.back().Get();
        EXPECT_EQ(page.Deactivate(), S_OK);
        page.SetObjects(0, nullptr);
        page.SetPageSite(nullptr);
        pages.pop_back();
    }

    template <class T = wxWindow>
    T& Find(int id) {
        // Searches parent and its descendants, so only the active page's windows are found.
        wxWindow* window = parent->FindWindow(id);
        EXPECT_NE(window, nullptr) << id;
        auto* typed = dynamic_cast<T*>(window);
        // dynamic_cast of a null pointer is null too, so a missing window and one of another class
        // both throw. gtest reports the exception as a failure of the test.
        if (typed == nullptr) {
            throw std::runtime_error("control " + std::to_string(id) + " missing or of another kind");
        }
        return *typed;
    }

    // A user's choice in a list, reported as the toolkit reports it.
    void Choose(int id, int index) {
        wxWindow& window = Find(id);
        // SetSelection changes the list without an event, so the event the toolkit would send for
        // a user's choice follows.
        dynamic_cast<wxItemContainer&>(window).SetSelection(index);
        // wxChoice lists get wxEVT_CHOICE; any other list gets wxEVT_COMBOBOX.
        wxCommandEvent event(dynamic_cast<wxChoice*>(&window) != nullptr ? wxEVT_CHOICE : wxEVT_COMBOBOX, id);
        event.SetInt(index);
        event.SetEventObject(&window);
        // ProcessWindowEvent runs the page's handler before returning, so the edit is in the page
        // when Choose returns.
        window.ProcessWindowEvent(event);
    }
    // Text entered into an edit: SetValue reports the change as typing does.
    void Enter(int id, const wxString& text) { dynamic_cast<wxTextEntry&>(Find(id)).SetValue(text); }
    void Click(int id, bool checked) {
        auto& box = Find<wxCheckBox>(id);
        // A checkbox's SetValue sends no event either, so the click event is built with the new
        // state as 1 or 0.
        box.SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(&box);
        box.ProcessWindowEvent(event);
    }
    // Real keys typed into a control that has the focus.
    void Type(int id, std::u32string_view text) {
        wxWindow& target = Find(id);
        target.SetFocus();
        // Focus arrives through the event loop. The wait also accepts focus on a child of the
        // target.
        ASSERT_TRUE(testing_support::YieldUntil([&] {
            return wxWindow::FindFocus() != nullptr &&
                   (wxWindow::FindFocus() == &target || target.IsDescendant(wxWindow::FindFocus()));
        })) << "focus on "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1);
        PointAt(target);
        platform::x11::KeyPlayer keys;
        // KeyPlayer must be ready to send keys through XTest, or nothing would be typed.
        ASSERT_TRUE(keys.IsReady());
        for (char32_t c : text) {
            // The scan packs the key in the low byte and a Shift need in bit 0x100, with -1
            // meaning that no key types this character. A scan of 0x1AB means key 0xAB with Shift
            // held.
            const int scan = keys.VkKeyScan(c);
            ASSERT_NE(scan, -1);
            const bool shift = (scan & 0x100) != 0;
            if (shift) {
                keys.SendKey(platform::x11::VK_SHIFT, false);
            }
            // false presses and true releases, so each character is one press and release, inside
            // the Shift press when needed.
            keys.SendKey(static_cast<uint16_t>(scan & 0xFF), false);
            keys.SendKey(static_cast<uint16_t>(scan & 0xFF), true);
            if (shift) {
                keys.SendKey(platform::x11::VK_SHIFT, true);
            }
        }
        // Flush pushes the queued keys to the X server. They reach the window later through the
        // event loop, which is why callers wait for the text.
        keys.Flush();
    }
    // wxTextEntry covers text controls and combo boxes alike.
    wxString TextOf(int id) { return dynamic_cast<wxTextEntry&>(Find(id)).GetValue(); }
    // wxNOT_FOUND when nothing is selected.
    int SelectionOf(int id) { return dynamic_cast<wxItemContainer&>(Find(id)).GetSelection(); }

    // Members are built in order: the temp folder, then the registry variable pointing into it,
    // then the apartment. DRAVIK_REGISTRY therefore names this folder's registry before the
    // apartment starts and before SetUp registers.
    testing_support::ScopedTempDir folder;
    testing_support::ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};
    ScopedApartment apartment;
    ComPtr<IDispatch> control;
    // One site for every page a test opens; statusChanges collects reports from all of them.
    ComPtr<PageSiteRecorder> site = PageSiteRecorder::Create();
    std::vector<ComPtr<IPropertyPage>> pages;
    // The toolkit owns the frame once it is created; TearDown destroys it.
    wxFrame* host = nullptr;
    wxPanel* parent = nullptr;
};

TEST_F(PropertyPagesGuiTest, PagesShowWhatTheControlHolds) {
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Device, Text(u"com2")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"19200")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Data, Text(u"7")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Stop, Text(u"1.5")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Parity, Text(u"O")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Service, Text(u"8080")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::RTSCTS, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Timeout, ComVariant::FromLong(-500)), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Timeout_Infinite, ComVariant::FromBool(false)), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::NoOfBytes, ComVariant::FromLong(42)), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Prefix, Text(u"\\r")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Postfix, Text(u"abc")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Delimiter, Text(u"\\x03")), S_OK);
    // Puts made before Record are not recorded, so puts sees only what the pages do.
    ComPtr<PropertyNotifyRecorder> puts = Record(*control.Get());

    IPropertyPage& connection = OpenPage(CLSID_PropConnection);
    Screenshot("connection-page");
    // No type was put, so this is the new control's type, index 3, the one with the port and line
    // fields.
    EXPECT_EQ(SelectionOf(kIOType), 3);
    // The loaded com2 selects the list entry COM2.
    EXPECT_EQ(Narrow(Find<wxChoice>(kPort).GetStringSelection()), "COM2");
    EXPECT_EQ(Narrow(Find<wxChoice>(kBaud).GetStringSelection()), "19200");
    EXPECT_EQ(Narrow(Find<wxChoice>(kData).GetStringSelection()), "7");
    EXPECT_EQ(Narrow(Find<wxChoice>(kStop).GetStringSelection()), "1.5");
    // Parity O is shown as its entry Odd.
    EXPECT_EQ(Narrow(Find<wxChoice>(kParity).GetStringSelection()), "Odd");
    EXPECT_EQ(Narrow(TextOf(kHost)), "127.0.0.1");
    EXPECT_EQ(Narrow(TextOf(kService)), "8080");
    EXPECT_FALSE(Find<wxCheckBox>(kXOnXOff).GetValue());
    EXPECT_TRUE(Find<wxCheckBox>(kRtsCts).GetValue());
    EXPECT_EQ(connection.IsPageDirty(), S_FALSE);
    EXPECT_EQ(connection.Apply(), S_OK);
    ClosePage();

    IPropertyPage& transmission = OpenPage(CLSID_PropTransmission);
    Screenshot("transmission-page");
    EXPECT_EQ(Narrow(TextOf(kNoOfBytes)), "42");
    EXPECT_EQ(Narrow(TextOf(kTimeout)), "-500");
    // Timeout_Infinite was put false, so the timeout is editable.
    EXPECT_TRUE(Find<wxTextCtrl>(kTimeout).IsEditable());
    EXPECT_EQ(Narrow(TextOf(kDelimiter)), "\\x03");
    // UseDelimiter was not set by this test, and the delimiter is read-only with IncludeDelimiter
    // disabled.
    EXPECT_FALSE(Find<wxTextCtrl>(kDelimiter).IsEditable());
    EXPECT_FALSE(Find(kIncludeDelimiter).IsEnabled());
    // The loaded escape is shown as its list entry, description included.
    EXPECT_EQ(Narrow(TextOf(kPrefix)), "\\r - CR");
    // abc matches no Postfix entry: nothing is selected and the text itself is shown.
    EXPECT_EQ(SelectionOf(kPostfix), wxNOT_FOUND);
    EXPECT_EQ(Narrow(TextOf(kPostfix)), "abc");
    EXPECT_EQ(transmission.IsPageDirty(), S_FALSE);
    EXPECT_EQ(transmission.Apply(), S_OK);
    // requested stays empty: applying the two clean pages asked the control for no change at all.
    EXPECT_EQ(puts->requested, std::vector<DISPID>{});
}

TEST_F(PropertyPagesGuiTest, EveryEditIsAppliedAndANewPageShowsIt) {
    IPropertyPage& connection = OpenPage(CLSID_PropConnection);
    // Indexes map to the values checked below: port 2 is COM3, baud 12 is 57600, data 0 is 5, stop
    // 2 is 2 and parity 4 is S.
    Choose(kPort, 2);
    Choose(kBaud, 12);
    Choose(kData, 0);
    Choose(kStop, 2);
    Choose(kParity, 4);
    Click(kXOnXOff, true);
    Click(kRtsCts, true);
    Click(kDtrDsr, true);
    Enter(kHost, "10.0.0.1");
    Enter(kService, "23");
    EXPECT_EQ(connection.Apply(), S_OK);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"COM3");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Baud), u"57600");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Data), u"5");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Stop), u"2");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Parity), u"S");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Host), u"10.0.0.1");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Service), u"23");
    for (DISPID flag : {VarnexDispId::XOnXOff, VarnexDispId::RTSCTS, VarnexDispId::DTRDSR}) {
        EXPECT_EQ(GetLong(*control.Get(), flag), -1) << flag;
    }
    ClosePage();
    // A new page over the same control loads what Apply wrote.
    OpenPage(CLSID_PropConnection);
    EXPECT_EQ(Narrow(Find<wxChoice>(kPort).GetStringSelection()), "COM3");
    EXPECT_EQ(Narrow(Find<wxChoice>(kParity).GetStringSelection()), "Space");
    EXPECT_TRUE(Find<wxCheckBox>(kDtrDsr).GetValue());
    ClosePage();

    IPropertyPage& transmission = OpenPage(CLSID_PropTransmission);
    Enter(kNoOfBytes, "64");
    Click(kInfinite, false);
    EXPECT_TRUE(Find<wxTextCtrl>(kTimeout).IsEditable());
    Enter(kTimeout, "-500");
    // Checking UseDelimiter unlocks the delimiter edit and IncludeDelimiter.
    Click(kUseDelimiter, true);
    EXPECT_TRUE(Find<wxTextCtrl>(kDelimiter).IsEditable());
    EXPECT_TRUE(Find(kIncludeDelimiter).IsEnabled());
    Enter(kDelimiter, "\\x04");
    Click(kIncludeDelimiter, true);
    Click(kSendKeyStrokes, true);
    // Entry 2 of the prefix list stores the escape backslash r.
    Choose(kPrefix, 2);
    // A single typed space is stored as an empty Postfix, which reopens as the blank entry 0.
    Enter(kPostfix, " ");
    EXPECT_EQ(transmission.Apply(), S_OK);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 64);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::Timeout), -500);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::Timeout_Infinite), 0);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Delimiter), u"\\x04");
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::IncludeDelimiter), -1);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::SendKeyStrokes), -1);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Prefix), u"\\r");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Postfix), u"");
    ClosePage();
    OpenPage(CLSID_PropTransmission);
    EXPECT_EQ(Narrow(TextOf(kNoOfBytes)), "64");
    EXPECT_EQ(Narrow(TextOf(kPrefix)), "\\r - CR");
    EXPECT_EQ(SelectionOf(kPostfix), 0);
    EXPECT_TRUE(Find<wxCheckBox>(kIncludeDelimiter).GetValue());
}

TEST_F(PropertyPagesGuiTest, EachIOTypeShowsItsFields) {
    // Every window whose visibility depends on the type.
    const std::vector<int> typed{kPortLabel,    kPort,      kBaudLabel,    kBaud,        kDataLabel,
                                 kData,         kStopLabel, kStop,         kParityLabel, kParity,
                                 kProtocol,     kXOnXOff,   kRtsCts,       kDtrDsr,      kHostLabel,
                                 kAddressLabel, kHost,      kServiceLabel, kService,     kFileLabel,
                                 kFile,         kChooseFile};
    // For each type, the windows it shows; types 0, 1 and 9 show none of them.
    const std::vector<std::pair<LONG, std::vector<int>>> cases{
        {0, {}},
        {1, {}},
        {2, {kFileLabel, kFile, kChooseFile}},
        {3,
         {kPortLabel, kPort, kBaudLabel, kBaud, kDataLabel, kData, kStopLabel, kStop, kParityLabel, kParity,
          kProtocol, kXOnXOff, kRtsCts, kDtrDsr}},
        {4, {kPortLabel, kPort}},
        {5, {kHostLabel, kHost, kServiceLabel, kService}},
        {6, {kAddressLabel, kHost, kServiceLabel, kService}},
        {9, {}},
    };
    for (const auto& [type, shown] : cases) {
        // The type is put before the page opens, so the layout comes from loading, not from an
        // edit.
        ASSERT_EQ(Put(*control.Get(), VarnexDispId::IOType, ComVariant::FromLong(type)), S_OK);
        OpenPage(CLSID_PropConnection);
        // Types 0 to 6 select their own index; 9 is past the list and selects nothing.
        EXPECT_EQ(SelectionOf(kIOType), type <= 6 ? type : wxNOT_FOUND);
        // The type list and the About button show for every type.
        EXPECT_TRUE(Find(kIOType).IsShown());
        EXPECT_TRUE(Find(kAbout).IsShown());
        for (int id : typed) {
            const bool expected = std::find(shown.begin(), shown.end(), id) != shown.end();
            EXPECT_EQ(Find(id).IsShown(), expected) << "type " << type << ", control " << id;
        }
        ClosePage();
    }
}

TEST_F(PropertyPagesGuiTest, ChoosingParallelOffersItsPortsAndApplyWritesTypeAndDevice) {
    ComPtr<PropertyNotifyRecorder> puts = Record(*control.Get());
    IPropertyPage& page = OpenPage(CLSID_PropConnection);
    // Index 4 is the parallel type: the port list now offers only LPT1 and LPT2, and the baud list
    // is hidden.
    Choose(kIOType, 4);
    EXPECT_FALSE(Find(kBaud).IsShown());
    auto& ports = Find<wxChoice>(kPort);
    ASSERT_EQ(ports.GetCount(), 2u);
    EXPECT_EQ(Narrow(ports.GetString(0)), "LPT1");
    EXPECT_EQ(Narrow(ports.GetString(1)), "LPT2");
    EXPECT_EQ(page.IsPageDirty(), S_OK);
    EXPECT_EQ(site->statusChanges, std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    Choose(kPort, 0);
    Choose(kParity, 1);

    EXPECT_EQ(page.Apply(), S_OK);
    // Apply puts the type, then the device, then parity.
    EXPECT_EQ(puts->changed,
              (std::vector<DISPID>{VarnexDispId::IOType, VarnexDispId::Device, VarnexDispId::Parity}));
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::IOType), 4);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"LPT1");
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Parity), u"E");
    EXPECT_EQ(site->statusChanges, (std::vector<DWORD>{PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_VALIDATE}));
}

TEST_F(PropertyPagesGuiTest, APortOutsideTheListShowsNoneAndIsKept) {
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Device, Text(u"COM7")), S_OK);
    IPropertyPage& page = OpenPage(CLSID_PropConnection);
    // COM7 is in no list entry, so no port is selected.
    EXPECT_EQ(SelectionOf(kPort), wxNOT_FOUND);
    // A baud edit alone leaves the unlisted device untouched by Apply.
    Choose(kBaud, 0);
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"COM7");
}

TEST_F(PropertyPagesGuiTest, ATypeWithoutAPortOrFileFieldKeepsTheDevice) {
    for (const LONG type : {0, 1, 5, 6}) {
        // Each round starts again from type 3 with COM2, since the previous round applied another
        // type.
        ASSERT_EQ(Put(*control.Get(), VarnexDispId::IOType, ComVariant::FromLong(3)), S_OK);
        ASSERT_EQ(Put(*control.Get(), VarnexDispId::Device, Text(u"COM2")), S_OK);
        IPropertyPage& page = OpenPage(CLSID_PropConnection);
        // The list index equals the type value.
        Choose(kIOType, type);
        EXPECT_EQ(page.IsPageDirty(), S_OK) << type;
        EXPECT_EQ(page.Apply(), S_OK) << type;
        EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::IOType), type);
        // The device stays as loaded when the new type has no field for it.
        EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"COM2") << "type " << type;
        ClosePage();
    }
}

TEST_F(PropertyPagesGuiTest, SwitchingToFileTheDeviceFollowsTheTypedPath) {
    IPropertyPage& page = OpenPage(CLSID_PropConnection);
    Choose(kIOType, 2);
    // The serial device is not carried over into the file edit.
    EXPECT_EQ(Narrow(TextOf(kFile)), "");
    // Real keys, so the text arrives through the event loop; the wait below gives it time.
    Type(kFile, U"/tmp/log.bin");
    ASSERT_TRUE(testing_support::YieldUntil([&] { return Narrow(TextOf(kFile)) == "/tmp/log.bin"; }))
        << Narrow(TextOf(kFile));
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::IOType), 2);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"/tmp/log.bin");
}

TEST_F(PropertyPagesGuiTest, TypedPrefixEscapesAndNumbersAreStoredAsTheControlTakesThem) {
    IPropertyPage& page = OpenPage(CLSID_PropTransmission);
    // Typed into the combo box's edit, not chosen from its list.
    Type(kPrefix, U"\\r");
    ASSERT_TRUE(testing_support::YieldUntil([&] { return Narrow(TextOf(kPrefix)) == "\\r"; }))
        << Narrow(TextOf(kPrefix));
    // twelve parses to 0.
    Enter(kNoOfBytes, "twelve");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Prefix), u"\\r");
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 0);
    // After Apply the page shows what the control holds, so the edit now reads 0.
    EXPECT_EQ(Narrow(TextOf(kNoOfBytes)), "0");
}

TEST_F(PropertyPagesGuiTest, AChangeFromOutsideShowsWhilePendingEditsStay) {
    IPropertyPage& page = OpenPage(CLSID_PropConnection);
    Choose(kBaud, 0);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Parity, Text(u"M")), S_OK);
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"300")), S_OK);
    // The untouched Parity shows the outside value at once.
    EXPECT_EQ(Narrow(Find<wxChoice>(kParity).GetStringSelection()), "Mark");
    // The pending Baud choice stays on screen over the outside 300.
    EXPECT_EQ(Narrow(Find<wxChoice>(kBaud).GetStringSelection()), "110");
    EXPECT_EQ(page.IsPageDirty(), S_OK);
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Baud), u"110");
    // Parity keeps the outside M.
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Parity), u"M");
}

TEST_F(PropertyPagesGuiTest, TwoControlsEachKeepTheirDevice) {
    ComPtr<IDispatch> second = NewControl();
    ASSERT_EQ(Put(*second.Get(), VarnexDispId::Device, Text(u"COM4")), S_OK);
    IPropertyPage& page = OpenPage(CLSID_PropConnection, {control.Get(), second.Get()});
    // Index 14 is 128000.
    Choose(kBaud, 14);
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Baud), u"128000");
    EXPECT_EQ(GetText(*second.Get(), VarnexDispId::Baud), u"128000");
    // Each control keeps its device: the first its initial COM1, the second COM4.
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"COM1");
    EXPECT_EQ(GetText(*second.Get(), VarnexDispId::Device), u"COM4");
}

TEST_F(PropertyPagesGuiTest, TheFrameAppliesOnApplyAndOkButNotOnCancelAndStaysOnARefusedPage) {
    // Catches each modal dialog the control shows, so the test gets hold of the frame.
    ScopedModalAnswers answers;
    // Edits No. of Bytes on the Transmission tab of the open frame.
    const auto editBytes = [](wxDialog& frame, const wxString& text) {
        wxNotebook* notebook = nullptr;
        for (wxWindow* child : frame.GetChildren()) {
            // Keeps the first notebook among the frame's children.
            notebook = notebook != nullptr ? notebook : dynamic_cast<wxNotebook*>(child);
        }
        ASSERT_NE(notebook, nullptr);
        ASSERT_EQ(notebook->GetPageCount(), 2u);
        EXPECT_EQ(Narrow(notebook->GetPageText(0)), "Connection");
        EXPECT_EQ(Narrow(notebook->GetPageText(1)), "Transmission");
        // Switches to the Transmission tab before its edit is looked up.
        notebook->SetSelection(1);
        auto* edit = dynamic_cast<wxTextCtrl*>(notebook->GetPage(1)->FindWindow(kNoOfBytes));
        ASSERT_NE(edit, nullptr);
        // SetValue reports the change as typing does, which marks the frame's page dirty.
        edit->SetValue(text);
    };
    // A button press as the toolkit reports it, handled before press returns.
    const auto press = [](wxDialog& frame, int id) {
        auto* button = dynamic_cast<wxButton*>(frame.FindWindow(id));
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };

    wxDialog* frame = nullptr;
    // Records the frame shown. With wxID_NONE the frame stays up in its own modal loop, which the
    // steps below drive.
    answers.Answer([&](wxDialog& shown) {
        frame = &shown;
        return static_cast<int>(wxID_NONE);
    });
    // Queued before Call, this runs from inside the frame's modal loop, once the frame is up.
    wxTheApp->CallAfter([&] {
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Narrow(frame->GetTitle()), "Varnex2");
        auto* apply = dynamic_cast<wxButton*>(frame->FindWindow(wxID_APPLY));
        ASSERT_NE(apply, nullptr);
        // Apply starts disabled, since nothing is pending yet.
        EXPECT_FALSE(apply->IsEnabled());
        editBytes(*frame, "7");
        EXPECT_TRUE(apply->IsEnabled());
        press(*frame, wxID_APPLY);
        // Apply writes 7 at once and disables itself again.
        EXPECT_FALSE(apply->IsEnabled());
        EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 7);
        editBytes(*frame, "8");
        Screenshot("property-frame");
        // Cancel drops the pending 8.
        press(*frame, wxID_CANCEL);
        EnsureClosed(*frame);
    });
    // Call returns only after the frame's loop ends.
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::PropertyDialog, DISPATCH_METHOD, {}), S_OK);
    // Only the applied 7 is kept.
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 7);

    answers.Answer([&](wxDialog& shown) {
        frame = &shown;
        return static_cast<int>(wxID_NONE);
    });
    wxTheApp->CallAfter([&] {
        editBytes(*frame, "9");
        // OK applies the pending 9 and closes the frame.
        press(*frame, wxID_OK);
        EnsureClosed(*frame);
    });
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::PropertyDialog, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 9);

    // A container refuses the change: OK keeps the frame open on that page, with Apply enabled.
    ComPtr<PropertyNotifyRecorder> container = Record(*control.Get());
    // The recorder now vetoes any NoOfBytes put.
    container->vetoed = VarnexDispId::NoOfBytes;
    answers.Answer([&](wxDialog& shown) {
        frame = &shown;
        return static_cast<int>(wxID_NONE);
    });
    wxTheApp->CallAfter([&] {
        editBytes(*frame, "10");
        for (wxWindow* child : frame->GetChildren()) {
            if (auto* notebook = dynamic_cast<wxNotebook*>(child)) {
                // Moves to the Connection tab, so the test can see OK switch back to the refusing
                // page.
                notebook->SetSelection(0);
            }
        }
        press(*frame, wxID_OK);
        // The failed apply keeps the frame open in its loop.
        EXPECT_TRUE(frame->IsModal());
        for (wxWindow* child : frame->GetChildren()) {
            if (auto* notebook = dynamic_cast<wxNotebook*>(child)) {
                // OK returned to tab 1, the page whose Apply failed.
                EXPECT_EQ(notebook->GetSelection(), 1);
            }
        }
        // The refused edit is still pending.
        EXPECT_TRUE(frame->FindWindow(wxID_APPLY)->IsEnabled());
        press(*frame, wxID_CANCEL);
        EnsureClosed(*frame);
    });
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::PropertyDialog, DISPATCH_METHOD, {}), S_OK);
    // Still 9: neither OK nor Cancel got 10 through.
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 9);
}

TEST_F(PropertyPagesGuiTest, AContainerWithItsOwnFrameShowsIt) {
    // Records any modal dialog, so the test can check that none appeared.
    ScopedModalAnswers noDialog;
    ComPtr<ContainerSite> container = ContainerSite::Create();
    ComPtr<IOleObject> object;
    ASSERT_EQ(control.QueryInterface(&object), S_OK);
    // The control now has a site offering IOleControlSite.
    ASSERT_EQ(object->SetClientSite(container.Get()), S_OK);
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::PropertyDialog, DISPATCH_METHOD, {}), S_OK);
    // The container was asked once and, by answering S_OK, kept the control from showing its own
    // frame.
    EXPECT_EQ(container->framesShown, 1);
    EXPECT_TRUE(noDialog.Shown().empty());
    // Detaches the site before the control and the container are released.
    object->SetClientSite(nullptr);
}

TEST_F(PropertyPagesGuiTest, TheAboutBoxShowsTheVersionTextsAndClosesWithOkOrEscape) {
    ScopedModalAnswers answers;
    // Texts of the static fields 232 to 236, in id order.
    const std::vector<std::string> expected{
        "Varnex2 device connector", DRAVIK_VERSION, "Copyright (C) 2026 The Dravik developers",
        "The Dravik developers",
        "Connects hosts to NULL, file, serial, parallel, TCP and Bluetooth devices."};
    wxDialog* box = nullptr;
    // Fails if no box was captured. Otherwise it compares each field's text, with line breaks
    // turned into spaces.
    const auto expectTexts = [&] {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Narrow(box->GetTitle()), "About");
        for (int i = 0; i < 5; ++i) {
            auto* field = dynamic_cast<wxStaticText*>(box->FindWindow(232 + i));
            ASSERT_NE(field, nullptr) << 232 + i;
            // Long texts wrap at the box's width.
            wxString label = field->GetLabel();
            label.Replace("\n", " ");
            EXPECT_EQ(Narrow(label), expected[i]) << 232 + i;
        }
    };
    const auto capture = [&](wxDialog& shown) {
        box = &shown;
        return static_cast<int>(wxID_NONE);
    };

    // First box: shown through the AboutBox method and closed by an OK button event.
    answers.Answer(capture);
    wxTheApp->CallAfter([&] {
        expectTexts();
        // The box must be mapped before the screenshot and the button press.
        ASSERT_TRUE(testing_support::WaitUntilShown(*box));
        Screenshot("about-box");
        auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
        event.SetEventObject(ok);
        ok->ProcessWindowEvent(event);
        EnsureClosed(*box);
    });
    // Returns once the box's loop ends.
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::AboutBox, DISPATCH_METHOD, {}), S_OK);

    // From the Connection page's button, closed with Escape typed as a user types it.
    OpenPage(CLSID_PropConnection);
    answers.Answer(capture);
    // Reset, so that expectTexts fails if this second box is not captured.
    box = nullptr;
    // The box ends in the modal loop itself: a dialog ended from inside a nested loop would end
    // that loop instead. A timer closes a box that Escape did not.
    wxTimer rescue;
    // Fires only if Escape left the box open, and ends it from the timer.
    rescue.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { EnsureClosed(*box); });
    wxTheApp->CallAfter([&] {
        expectTexts();
        ASSERT_TRUE(testing_support::WaitUntilShown(*box));
        // Puts the pointer over the box so the Escape keys reach it.
        PointAt(*box);
        platform::x11::KeyPlayer keys;
        keys.SendKey(platform::x11::VK_ESCAPE, false);
        keys.SendKey(platform::x11::VK_ESCAPE, true);
        keys.Flush();
        // Started after the keys: Escape has five seconds to close the box.
        rescue.StartOnce(5000);
    });
    auto& about = Find<wxButton>(kAbout);
    wxCommandEvent event(wxEVT_BUTTON, kAbout);
    event.SetEventObject(&about);
    // Runs the page's About handler, which returns only after the box closes.
    about.ProcessWindowEvent(event);
    // The box is closed, so the rescue must not fire later on a dialog that is gone.
    rescue.Stop();
    // Both boxes, the one from the method and the one from the page's button, went through the
    // answers.
    EXPECT_EQ(answers.Shown().size(), 2u);
}

} // namespace
