/*
 * Sets up a real document and view for the view tests and reads back what they show. SetUp
 * initializes COM, registers the connector library once per process, and links com7 to the path
 * line_ gives; only then does it create the frame, document and view and write the settings. The
 * view's packets therefore reach the test's line. Lines, Texts and CountLines read the protocol
 * list, and LoseConnection raises the control's close event by hand. TearDown undoes SetUp in
 * reverse order, closing the view's connection before the manager and frame go and uninitializing
 * COM last.
 */
#include "tests/app/view/DravikViewFixture.h"

#include "app/view/DravikForm.h"
#include "app/view/LogFileRules.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ConnectionPointInterfaces.h"
#include "platform/com/Enumerator.h"
#include "platform/devices/DeviceNames.h"
#include "tests/support/GuiTest.h"

#include <wx/app.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

void RegisterConnectorOnce(const std::string& library) {
    // The lambda runs only on the first call, so a later call with another library asserts the
    // first call's result. A shell that cannot run, or that exits nonzero, counts as failure.
    static const bool registered = [&library] {
        const std::string command = std::string(REGSVR_COMMAND) + " " + library + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    ASSERT_TRUE(registered);
}

void DravikViewTest::SetUp() {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    apartmentSource_ = std::make_unique<MainContextSource>();
    RegisterConnectorOnce(ConnectorLibrary());
    // Number 7 must match the COMPort value written to the settings below.
    LinkCom(7, line_.SlavePath());

    frame_ = new CRecordingFrame;
    wxTheApp->SetTopWindow(frame_);
    manager_ = std::make_unique<wxDocManager>();
    new wxDocTemplate(manager_.get(), "Dravik", "*.DKI", "", "DKI", "Dravik Document", "Dravik View",
                      wxCLASSINFO(CDravikDoc), wxCLASSINFO(CDravikView));
    // wxDOC_NEW gives an unnamed document, and its first view is the CDravikView the template
    // names.
    doc_ = wxStaticCast(manager_->CreateDocument(wxEmptyString, wxDOC_NEW), CDravikDoc);
    ASSERT_NE(doc_, nullptr);
    view_ = wxStaticCast(doc_->GetFirstView(), CDravikView);
    frame_->Show();

    CVarnexSettings& varnex = Settings().Varnex;
    varnex.IOType = 3;
    varnex.COMPort = 7;
    varnex.XOnXOff = 0;
    varnex.RtsCts = 0;
    varnex.DtrDsr = 0;
    varnex.UseDelimiter = 1;
    varnex.Delimiter = "\\r\\n";
    varnex.Timeout_Infinite = 1;
    varnex.ConnectionRetries = 0;
    varnex.ConnectionRetryDelay = 0;
    Settings().File.Enabled = 0;
    Settings().Common.DisplayData = 1;
    Settings().Common.DisplayHexData = 0;
    Settings().Common.AutoStart = 0;
    Settings().JavaScript.Enabled = 0;
    // A test that turns scripting on runs its own scripts only, not the new document's sample,
    // which types every packet.
    for (size_t i = 0; i < settings::kScriptSectionCount; ++i) {
        Settings().JavaScript.Section(i) = "";
    }
    // Runs after every setting above is written, so anything it reads of them is already in place.
    view_->OnInitialUpdate();
}

void DravikViewTest::TearDown() {
    // The pointers are checked because an ASSERT in SetUp can return before they are set.
    if (view_ != nullptr) {
        // Discard mode settles any buffered log data without a move.
        view_->CloseConnection(eCloseDiscard);
    }
    manager_.reset();
    if (frame_ != nullptr) {
        frame_->Destroy();
    }
    // Lets the events queued by Destroy run while COM and the apartment source still exist.
    testing_support::YieldFor(std::chrono::milliseconds(10));
    apartmentSource_.reset();
    CoUninitialize();
    for (const auto& link : links_) {
        std::filesystem::remove(link);
    }
}

bool DravikViewTest::RunUntil(const std::function<bool()>& done) {
    return testing_support::YieldUntil(done, std::chrono::seconds(10));
}

std::vector<ProtocolLine> DravikViewTest::Lines() const {
    std::vector<ProtocolLine> lines;
    wxListCtrl* list = view_->Form()->protocol;
    // Reads items from the top down; the image comes from column 0 and the texts from columns 1 to
    // 3.
    for (long item = 0; item < list->GetItemCount(); ++item) {
        wxListItem first;
        first.SetId(item);
        first.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(first);
        lines.push_back({first.GetImage(), list->GetItemText(item, 1).utf8_string(),
                         list->GetItemText(item, 2).utf8_string(), list->GetItemText(item, 3).utf8_string()});
    }
    return lines;
}

std::vector<std::string> DravikViewTest::Texts() const {
    std::vector<std::string> texts;
    for (const ProtocolLine& line : Lines()) {
        texts.push_back(line.text);
    }
    // Returns the texts in the reverse of the list's order.
    std::reverse(texts.begin(), texts.end());
    return texts;
}

size_t DravikViewTest::CountLines(const std::string& prefix) const {
    size_t count = 0;
    for (const ProtocolLine& line : Lines()) {
        // rfind at position 0 is a starts-with test, so an empty prefix counts every line.
        count += line.text.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

void DravikViewTest::LinkCom(int number, const std::filesystem::path& target) {
    std::filesystem::create_directories(platform::DeviceLinkFolder());
    const std::filesystem::path link = platform::DeviceLinkFolder() + "com" + std::to_string(number);
    // create_symlink fails on an existing name, so a link left by an earlier run is removed first.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    links_.push_back(link);
}

void DravikViewTest::LoseConnection() {
    IDispatch* control = view_->Connector().Control();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(SUCCEEDED(view_->Connector().Call(VarnexDispId::Close, {})));
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(ComPtr<IDispatch>(control).QueryInterface(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IVarnexEvents, &point), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA connection{};
    ULONG fetched = 0;
    size_t raised = 0;
    // Under COM rules, each CONNECTDATA returned holds a reference to pUnk, so it is released
    // whether or not the sink is a dispatch.
    while (connections->Next(1, &connection, &fetched) == S_OK && fetched == 1) {
        ComPtr<IDispatch> sink;
        if (SUCCEEDED(connection.pUnk->QueryInterface(IID_IDispatch, sink.ReceiveVoid()))) {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            sink->Invoke(VarnexEventDispId::OnClose, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                         nullptr, nullptr, nullptr);
            ++raised;
        }
        connection.pUnk->Release();
    }
    // Exactly one dispatch sink may take the close event; none or several fail the test.
    ASSERT_EQ(raised, 1u);
}

void DravikViewTest::EnableLog(const std::filesystem::path& folder) {
    CFileSettings& file = Settings().File;
    file.Enabled = 1;
    // The folder string gets a trailing slash before the file name is joined to it.
    file.Path = (folder.string() + "/").c_str();
    file.Name = "log";
    file.Extension = "txt";
    // Moved at the stop only: a move on the clock's minute, which a test may run across, would add
    // its protocol line among the packets' and start a new temporary file.
    file.Interval = log_file_rules::kLongestInterval;
}

std::string DravikViewTest::ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
