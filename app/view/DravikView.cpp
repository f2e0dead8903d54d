#include "app/view/DravikView.h"

#include "app/CommandIds.h"
#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"
#include "app/view/DravikDoc.h"
#include "app/view/DravikForm.h"
#include "app/view/ProtocolColumns.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/listen/DroppedPackets.h"
#include "foundation/util/Escapes.h"
#include "platform/errors/SystemMessage.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"
#include "platform/sync/HostEnding.h"
#include "platform/sync/ServicedWaits.h"
#include "platform/system/LocalTime.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// The device types whose texts the status line names.
constexpr int32_t kSerial = 3;
constexpr int32_t kTcp = 5;
constexpr int32_t kBluetooth = 6;

// The character that stands for a NUL byte in the protocol (Ø in the ANSI code page).
constexpr char kShownNul = '\xD8';

// The temporary log file's errors are HRESULTs (its creation) or C library numbers (its open):
// an HRESULT has the failure bit, an errno value never does.
ErrorNumberKind KindOfLogFileError(uint32_t code) {
    return (code & 0x80000000u) != 0 ? ErrorNumberKind::System : ErrorNumberKind::CLibrary;
}

void SetLabelIfChanged(wxWindow* window, const wxString& text) {
    if (window->GetLabel() != text) {
        window->SetLabel(text);
    }
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CDravikView, wxView);

wxBEGIN_EVENT_TABLE(CDravikView, wxView) EVT_TIMER(wxID_ANY, CDravikView::OnTimer)
    EVT_MENU(command_ids::ID_COMMUNICATION_START, CDravikView::OnStartStopCommand)
        EVT_MENU(command_ids::ID_COMMUNICATION_STOP, CDravikView::OnStartStopCommand)
            EVT_MENU(command_ids::ID_TOOLBAR_START, CDravikView::OnStartStopCommand)
                EVT_MENU(command_ids::ID_COMMUNICATION_RESTART, CDravikView::OnRestartCommand)
                    EVT_MENU(command_ids::ID_VIEW_CLEAR_PROTOCOL, CDravikView::OnClearCommand)
                        wxEND_EVENT_TABLE()

                            CDravikView::CDravikView()
    : logFile_(*this), logTimer_(this, kLogTimerId), scriptTimer_(this, kScriptTimerId),
      refreshTimer_(this, kRefreshTimerId) {
    InitImageList();
}

CDravikView::~CDravikView() {
    if (sink_) {
        sink_->Detach();
    }
    if (running_ != 0) {
        connector_.Call(VarnexDispId::StopListen, {});
        connector_.Call(VarnexDispId::Close, {});
    }
    if (form_) {
        form_->Destroy();
    }
}

void CDravikView::InitImageList() {
    // One image per ProtocolEntryType, in its order.
    const wxArtID images[] = {wxART_GO_FORWARD, wxART_INFORMATION, wxART_ERROR,
                              wxART_TIP,        wxART_WARNING,     wxART_CROSS_MARK};
    const wxSize size(16, 16);
    images_.Create(size.x, size.y, true, 6);
    for (const wxArtID& id : images) {
        wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_LIST, size);
        if (!bitmap.IsOk() || bitmap.GetSize() != size) {
            bitmap = wxBitmap(size.x, size.y);
        }
        images_.Add(bitmap);
    }
}

bool CDravikView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) {
        return false;
    }
    wxWindow* frame = GetFrame() != nullptr ? GetFrame() : wxTheApp->GetTopWindow();
    if (frame == nullptr) {
        return false;
    }
    SetFrame(frame);
    form_ = new CDravikForm(frame);
    form_->Bind(wxEVT_BUTTON, &CDravikView::OnStartStopCommand, this, command_ids::IDC_START);
    form_->Bind(wxEVT_BUTTON, &CDravikView::OnClearCommand, this, command_ids::IDC_CLEAR);
    form_->protocol->SetImageList(&images_, wxIMAGE_LIST_SMALL);

    const HRESULT hr = connector_.Create();
    if (FAILED(hr)) {
        plx::CAStr text;
        text.Format("The connector control could not be created (%08X, %s).\nRegister its library "
                    "libvarnex2.so with regsvr; until then every start fails.",
                    static_cast<uint32_t>(hr), FormatSystemError(static_cast<uint32_t>(hr)).c_str());
        wxMessageBox(AnsiToWx(text.c_str()), kProgramTitle, wxOK | wxICON_ERROR, frame);
    } else {
        sink_ = CVarnexEventSink::Create(this);
        connector_.Advise(sink_.Get());
    }
    return true;
}

CDravikDoc* CDravikView::GetDravikDoc() const {
    return wxStaticCast(GetDocument(), CDravikDoc);
}

bool CDravikView::LogEnabled() const {
    return GetDravikDoc()->Settings().File.Enabled != 0;
}

void CDravikView::OnUpdate(wxView*, wxObject*) {
    if (form_) {
        form_->testDataButton->Show(GetDravikDoc()->Settings().Common.ShowSimulateData != 0);
    }
}

void CDravikView::ApplyPreferences() {
    const CDocumentSettings& settings = GetDravikDoc()->Settings();
    OnUpdate(nullptr, nullptr);
    // The control traces at the new level at once, running or not; every start sets it again.
    connector_.Call(VarnexDispId::SetDebugLevel, {ComVariant::FromLong(settings.Varnex.TraceLevel)});
    script_.EnableLogging(settings.JavaScript.TraceLevel != 0);
}

void CDravikView::OnInitialUpdate(bool startFromLoop) {
    if (firstInitialUpdate_) {
        form_->OnInitialUpdate();
        firstInitialUpdate_ = false;
    }
    wxListCtrl* list = form_->protocol;
    protocol_columns::SetUp(*list);
    list->SetImageList(&images_, wxIMAGE_LIST_SMALL);
    form_->protocol->Clear();

    tray_ = dynamic_cast<IAcquisitionTray*>(wxTheApp->GetTopWindow());
    packetCount_ = 0;
    running_ = 0;
    SetAcquisitionState(eAcquisitionStopped);
    const platform::LocalTime now = platform::GetLocalTime();
    startTime_.Printf("%04d-%02d-%02d / %02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute,
                      now.second);
    UpdateForm();
    if (GetDravikDoc()->Settings().Common.AutoStart != 0) {
        if (startFromLoop) {
            CallAfter([this] { Start(1); });
        } else {
            Start(1);
        }
    }
}

void CDravikView::UpdateForm() {
    if (!form_) {
        return;
    }
    SetLabelIfChanged(form_->startTime, startTime_);
    SetLabelIfChanged(form_->packetCount, wxString::Format("%03d", static_cast<int>(packetCount_)));
    SetLabelIfChanged(form_->status, status_);
    const wxString nextName = AnsiToWx(logFile_.NextLogFileName().c_str());
    if (form_->nextLogFile->GetValue() != nextName) {
        form_->nextLogFile->ChangeValue(nextName);
    }
}

HRESULT CDravikView::ConfigureConnector() {
    using namespace VarnexDispId;
    const CVarnexSettings& s = GetDravikDoc()->Settings().Varnex;
    plx::CAStr device;
    device.Format("\\\\.\\COM%u", static_cast<unsigned>(s.COMPort));
    HRESULT hr = connector_.PutLong(IOType, s.IOType);
    const auto next = [&hr](auto put) {
        if (SUCCEEDED(hr)) {
            hr = put();
        }
    };
    next([&] { return connector_.PutText(Device, device.c_str()); });
    next([&] { return connector_.PutText(Baud, s.Baud.c_str()); });
    next([&] { return connector_.PutText(Data, s.Data.c_str()); });
    next([&] { return connector_.PutText(VarnexDispId::Stop, s.Stop.c_str()); });
    next([&] { return connector_.PutText(Parity, s.Parity.c_str()); });
    if (s.IOType == kTcp) {
        plx::CAStr service(s.Service);
        if (s.KeepAlive != 0) {
            service.Format("%s#%u", s.Service.c_str(), static_cast<unsigned>(s.KeepAliveTime));
        }
        next([&] { return connector_.PutText(Host, s.Host.c_str()); });
        next([&] { return connector_.PutText(Service, service.c_str()); });
    } else if (s.IOType == kBluetooth) {
        next([&] { return connector_.PutText(Host, s.BTHHost.c_str()); });
        next([&] { return connector_.PutText(Service, s.BTHService.c_str()); });
    }
    next([&] { return connector_.PutBool(XOnXOff, s.XOnXOff != 0); });
    next([&] { return connector_.PutBool(RTSCTS, s.RtsCts != 0); });
    next([&] { return connector_.PutBool(DTRDSR, s.DtrDsr != 0); });
    next([&] { return connector_.PutLong(NoOfBytes, s.NoOfBytes); });
    next([&] { return connector_.PutLong(Timeout, s.Timeout); });
    next([&] { return connector_.PutBool(Timeout_Infinite, s.Timeout_Infinite != 0); });
    next([&] { return connector_.PutBool(UseDelimiter, s.UseDelimiter != 0); });
    next([&] { return connector_.PutText(Delimiter, s.Delimiter.c_str()); });
    next([&] { return connector_.PutBool(IncludeDelimiter, s.IncludeDelimiter != 0); });
    next([&] { return connector_.PutBool(SendKeyStrokes, false); });
    next([&] { return connector_.Call(SetDebugLevel, {ComVariant::FromLong(s.TraceLevel)}); });
    next([&] { return connector_.Call(EscapeZeroBytes, {ComVariant::FromBool(true)}); });
    return hr;
}

bool CDravikView::ConnectorReportsOpen() {
    bool open = false;
    return SUCCEEDED(connector_.GetBool(VarnexDispId::IsOpen, open)) && open;
}

namespace {

// The pause between two connection attempts waits as the attempts do: with the window alive, and
// cut short once the host is ending or the operator gave the start up.
void PauseBeforeRetry(int32_t delayMs) {
    platform::AwaitDeadline(platform::Deadline::EndingWithHost(std::max<int32_t>(delayMs, 0)));
}

// The window's events between the slices of the attempts' waits. Only if no yield is under way
// already: the toolkit would refuse one inside another.
void ServiceWindow() {
    wxTheApp->Yield(true);
}

} // namespace

int32_t CDravikView::OpenConnection(int start) {
    if (running_ != 0) {
        return 1;
    }
    const CDocumentSettings& settings = GetDravikDoc()->Settings();
    const CVarnexSettings& varnex = settings.Varnex;
    bool attempt = true;
    if (LogEnabled()) {
        const uint32_t code = logFile_.OpenTempLogFile();
        if (code != 0) {
            AddSystemErrorEntry("Log File", code, "Could not create temp file for writing!", nullptr,
                                KindOfLogFileError(code));
            attempt = false;
        }
    }
    bool succeeded = false;
    if (attempt) {
        // An attempt may wait a minute for a peer that does not answer, and the pause between two
        // attempts seconds: the window stays alive meanwhile, its Stop showing.
        platform::ServicedWaits waits(ServiceWindow);
        connecting_ = &waits;
        form_->startButton->SetLabel("Stop");
        // What would enter the start again goes grey before the first event comes in.
        GetFrame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        const auto givenUp = [&waits] { return platform::IsHostEnding() || waits.IsGivenUp(); };
        const int32_t attempts = varnex.ConnectionRetries + (start != 0 ? 1 : 0);
        // A host that is ending, or an operator who gave the start up, gets no further attempt: the
        // start fails as any whose attempts failed, without waiting out the rest.
        for (int32_t k = 1; k <= attempts && !succeeded && !givenUp(); ++k) {
            HRESULT hr = ConfigureConnector();
            if (SUCCEEDED(hr)) {
                hr = connector_.Call(VarnexDispId::Open, {});
            }
            if (SUCCEEDED(hr)) {
                hr = connector_.Call(VarnexDispId::StartListen, {});
            }
            if (SUCCEEDED(hr)) {
                succeeded = true;
                break;
            }
            AddConnectorErrorEntry("Open:", hr);
            // An attempt that opened the control but could not listen would leave it open, and
            // every later attempt would fail on the open control.
            if (ConnectorReportsOpen()) {
                connector_.Call(VarnexDispId::Close, {});
            }
            if (k < attempts && !givenUp()) {
                AddProtocolEntry("retrying...", eProtocolError);
                form_->protocol->Update();
                PauseBeforeRetry(varnex.ConnectionRetryDelay);
            }
        }
        connecting_ = nullptr;
    }
    // A peer that sends and goes at once can have its connection lost while StartListen still waits:
    // the control is closed again, but its packets and the lost connection have come in and are
    // logged. The acquisition has run, and the stop or restart that the lost connection calls for
    // ends it; failing the start instead would throw the log away.
    if (succeeded) {
        running_ = 1;
        SetAcquisitionState(eAcquisitionRunning);
        form_->startButton->SetLabel("Stop");
        form_->testDataButton->Enable();
        int32_t type = 0;
        connector_.GetLong(VarnexDispId::IOType, type);
        plx::CAStr device;
        if (type == kSerial) {
            device.Format("COM%i", static_cast<int>(varnex.COMPort));
        } else if (type == kTcp) {
            device.Format("TCP/IP (Host: %s, Port: %s)", varnex.Host.c_str(), varnex.Service.c_str());
        } else if (type == kBluetooth) {
            device.Format("Bluetooth (%s, %s)", varnex.BTHHost.c_str(), varnex.BTHService.c_str());
        } else {
            device = "unknown device";
        }
        plx::CAStr status("Logging only...");
        if (settings.JavaScript.Enabled != 0) {
            status.Format("Data Acquisition running on %s.", device.c_str());
        }
        status_ = AnsiToWx(status.c_str());
    } else {
        form_->startButton->SetLabel("Start");
        if (LogEnabled()) {
            // A start that failed keeps no temporary log file.
            logFile_.Abandon();
        }
    }
    UpdateForm();
    return running_;
}

int CDravikView::Start(int start) {
    if (running_ != 0 || connecting_ != nullptr) {
        return 1;
    }
    wxBusyCursor wait;
    // The connector delivers while the start waits for it, before the script engine runs: the packets
    // are taken in as they come, and their OnData runs wait until OnStart has run.
    acquiring_ = true;
    ++acquisitionNumber_;
    lostConnection_ = {};
    script_.BeginStart();
    bool started = OpenConnection(start) != 0;
    if (started && !StartScriptEngine()) {
        CloseConnection(eCloseDiscard);
        started = false;
    }
    if (started) {
        if (LogEnabled()) {
            if (const auto wait = logFile_.StartLogTimer(GetDravikDoc()->Settings().File,
                                                         std::chrono::system_clock::now())) {
                ArmLogTimer(*wait);
            }
        }
        if (start == 0) {
            AddProtocolEntry("Restart succesful.", eProtocolInfo);
        }
    } else {
        acquiring_ = false;
        script_.EndAcquisition();
        AddProtocolEntry(start != 0 ? "Connection failed." : "Restart failed.", eProtocolError);
    }
    UpdateForm();
    for (std::function<void()>& then : std::exchange(afterStart_, {})) {
        CallAfter(std::move(then));
    }
    return 1;
}

int CDravikView::Stop() {
    if (connecting_ != nullptr) {
        // Nothing is stopped yet: the start ends once its attempt has.
        GiveUpConnecting({});
        return 0;
    }
    if (running_ == 0) {
        return 1;
    }
    int mode = AskStop();
    if (mode == 0) {
        if (ConnectorReportsOpen()) {
            return 0;
        }
        // The connection is gone already: going on is not possible, and the buffered data stay
        // where they are for the operator.
        if (!lostConnection_.stopCame) {
            // The stop that the lost connection calls for is still to come: it ends the acquisition
            // once OnData has had the packets already logged, which this stop would cut short.
            lostConnection_.goOnAnswered = true;
            return 0;
        }
        mode = eCloseKeepTemporary;
    }
    return StopWithoutQuestion(static_cast<CloseMode>(mode));
}

int CDravikView::StopWithoutQuestion(CloseMode mode) {
    if (running_ == 0) {
        return 1;
    }
    wxBusyCursor wait;
    // What the acquisition's lost connection left for later is void from here on: OnStop or OnData
    // may open a box, whose loop would run it inside this stop.
    ++acquisitionNumber_;
    RunOnStopScript();
    return CloseConnection(mode) != 0 ? 1 : 0;
}

int CDravikView::CloseConnection(CloseMode mode) {
    if (running_ == 0) {
        return 1;
    }
    // Packets that StopListen still delivers are logged; OnData no longer gets them.
    HRESULT hr = connector_.Call(VarnexDispId::StopListen, {});
    if (SUCCEEDED(hr)) {
        hr = connector_.Call(VarnexDispId::Close, {});
    }
    if (FAILED(hr)) {
        AddConnectorErrorEntry("Close:", hr);
    }
    logTimer_.Stop();
    scriptTimer_.Stop();
    if (!ConnectorReportsOpen()) {
        acquiring_ = false;
        script_.EndAcquisition();
        running_ = 0;
        form_->startButton->SetLabel("Start");
        form_->testDataButton->Disable();
        status_ = "Stopped...";
        SetAcquisitionState(eAcquisitionStopped);
        if (LogEnabled()) {
            logFile_.SettleAtStop(mode);
        }
    }
    UpdateForm();
    return running_ == 0 ? 1 : 0;
}

int CDravikView::AskStop() {
    if (!logFile_.IsDataWritten()) {
        return eCloseDiscard;
    }
    if (platform::IsHostEnding()) {
        // Nobody may be there to answer: the stop keeps the buffered log as the signal's own does.
        return eCloseKeep;
    }
    if (CAcquisitionLogFile::FileExists(logFile_.NextLogFileName().c_str())) {
        switch (Ask("An old output file was detected!\nChoose YES if you want to overwrite this file.\n"
                    "Choose NO if you want to discard buffered data.\nChoose CANCEL to continue "
                    "with data acquisition.",
                    wxYES_NO | wxCANCEL | wxYES_DEFAULT)) {
        case wxYES:
            return eCloseOverwrite;
        case wxNO:
            return eCloseDiscard;
        default:
            return 0;
        }
    }
    return Ask("Do you want to stop data acquisition?.", wxYES_NO | wxNO_DEFAULT) == wxYES ? eCloseKeep : 0;
}

int CDravikView::Ask(const char* question, long buttons) {
    questionOpen_ = true;
    const int answer = wxMessageBox(question, kProgramTitle, buttons | wxICON_QUESTION, form_.get());
    questionOpen_ = false;
    if (afterQuestion_) {
        CallAfter(std::exchange(afterQuestion_, {}));
    }
    return answer;
}

void CDravikView::RunAfterQuestion(std::function<void()> action) {
    if (questionOpen_) {
        afterQuestion_ = std::move(action);
    } else {
        action();
    }
}

void CDravikView::GiveUpConnecting(std::function<void()> then) {
    if (connecting_ == nullptr) {
        return;
    }
    connecting_->GiveUp();
    if (then) {
        afterStart_.push_back(std::move(then));
    }
}

int CDravikView::CanClose() {
    // The start waits for its connection further down this very stack: the close comes again once
    // the start, given up, has ended.
    if (connecting_ != nullptr) {
        GiveUpConnecting([frame = wxWeakRef<wxWindow>(GetFrame())] {
            if (frame) {
                frame->Close();
            }
        });
        return 0;
    }
    // A script handler waits in a dialog: closing would free the engine under it.
    if (script_.IsRunningHandler()) {
        return 0;
    }
    if (running_ == 0 || logFile_.IsDataWritten() || platform::IsHostEnding()) {
        return Stop();
    }
    if (Ask("Do you really want to close the application?", wxYES_NO | wxNO_DEFAULT) == wxYES) {
        return Stop();
    }
    return 0;
}

void CDravikView::OnStartStop() {
    if (running_ != 0 || connecting_ != nullptr) {
        Stop();
    } else {
        Start(1);
    }
}

void CDravikView::OnRestart() {
    if (Stop() != 0) {
        StartAfterStop();
    }
}

void CDravikView::StartAfterStop() {
    // The program is ending: the stop is all that is left to do.
    if (!platform::IsHostEnding()) {
        wxMilliSleep(500);
        Start(0);
    }
}

void CDravikView::OnClearProtocol() {
    form_->protocol->Clear();
}

void CDravikView::OnStartStopCommand(wxCommandEvent& event) {
    // Only the form's button toggles. Start and Stop from the menu or the tool bar ask for their own
    // state as it is when they run.
    const int id = event.GetId();
    script_.RunWhenIdle([this, id] {
        if (id == command_ids::IDC_START) {
            OnStartStop();
        } else if (id == command_ids::ID_COMMUNICATION_STOP) {
            Stop();
        } else {
            Start(1);
        }
    });
}
void CDravikView::OnRestartCommand(wxCommandEvent&) {
    script_.RunWhenIdle([this] {
        if (running_ != 0) {
            OnRestart();
        }
    });
}
void CDravikView::OnClearCommand(wxCommandEvent&) {
    OnClearProtocol();
}

void CDravikView::AppendDisplayForm(const char* data, std::string& shown) {
    for (const char* p = data; *p != '\0'; ++p) {
        if (p[0] == '\\' && p[1] == '0') {
            shown += kShownNul;
            ++p;
        } else if (p[0] == '\\' && p[1] == '\\') {
            shown += '\\';
            ++p;
        } else {
            shown += *p;
        }
    }
}

void CDravikView::OnConnectorData(const char* data) {
    if (!acquiring_) {
        return;
    }
    const CDocumentSettings& settings = GetDravikDoc()->Settings();
    const bool hex = settings.Common.DisplayHexData != 0;
    plx::CAStr text;
    if (hex || LogEnabled()) {
        text = data;
        plx::UnescapeNulAndBackslash(text);
        if (hex) {
            text.ToHex(true);
        }
    }
    // The tray icon, the protocol list and the count change at the next refresh, which shows all
    // packets that came until then.
    animationDue_ = true;
    if (settings.Common.DisplayData != 0) {
        if (hex) {
            form_->protocol->Queue(eProtocolData, std::time(nullptr), text.c_str());
        } else {
            shownText_.clear();
            AppendDisplayForm(data, shownText_);
            form_->protocol->Queue(eProtocolData, std::time(nullptr), shownText_);
        }
    }
    if (LogEnabled()) {
        logFile_.WriteLogLine(text.c_str());
    }
    ++packetCount_;
    ScheduleRefresh();
    if (settings.JavaScript.Enabled != 0) {
        RunOnDataScript(data);
    }
}

void CDravikView::OnConnectorClose() {
    const CVarnexSettings& varnex = GetDravikDoc()->Settings().Varnex;
    const bool restart = varnex.Recover != 0 && varnex.ConnectionRetries != 0;
    const char* text = restart ? "Connection Lost - Restarting..." : "Connection Lost - Stopping.";
    if (tray_ != nullptr) {
        tray_->AnimateTrayIcon();
    }
    if (LogEnabled()) {
        logFile_.WriteLogLine(text);
        ScheduleRefresh();
    }
    AddProtocolEntry(text, eProtocolInfo);
    // The control refuses to open again while its OnClose runs, and the packets the peer sent before
    // it went may still wait for OnData: the restart or stop runs once this event has returned and
    // they have reached the script, and after the answer to a stop or close question that is open
    // then. It ends this acquisition only: by the time it runs, a Yes may have stopped it and started
    // the next one.
    CallAfter([this, acquisition = acquisitionNumber_, restart] {
        script_.RunAfterQueuedRuns([this, acquisition, restart] {
            RunAfterQuestion([this, acquisition, restart] { EndLostAcquisition(acquisition, restart); });
        });
    });
}

void CDravikView::EndLostAcquisition(int acquisition, bool restart) {
    if (acquisition != acquisitionNumber_ || running_ == 0) {
        // Stopped already (by the operator, a signal, a failed restart), or stopping.
        return;
    }
    lostConnection_.stopCame = true;
    if (lostConnection_.goOnAnswered) {
        // The operator answered No to a stop question once the connection had gone: that No stands
        // for the answer to this stop's own question, which is not asked again.
        if (StopWithoutQuestion(eCloseKeepTemporary) != 0 && restart) {
            StartAfterStop();
        }
    } else if (restart) {
        OnRestart();
    } else {
        Stop();
    }
}

void CDravikView::OnConnectorError(int32_t code) {
    if (tray_ != nullptr) {
        tray_->AnimateTrayIcon();
    }
    plx::CAStr text;
    text.Format("Error signal received: %08X", static_cast<uint32_t>(code));
    if (LogEnabled()) {
        logFile_.WriteLogLine(text.c_str());
        ScheduleRefresh();
    }
    AddProtocolEntry(text.c_str(), eProtocolData);
    if (code == kPacketsDroppedError) {
        AddPacketsDroppedEntry();
    }
}

void CDravikView::AddPacketsDroppedEntry() {
    SetAcquisitionState(eAcquisitionError);
    AddProtocolEntry("Received packets dropped: the program fell too far behind a serial line without "
                     "handshake",
                     eProtocolError);
}

void CDravikView::AddProtocolEntry(const char* text, ProtocolEntryType type) {
    form_->protocol->Add(CProtocolList::MakeLine(type, std::time(nullptr), text));
}

void CDravikView::ScheduleRefresh() {
    const auto now = std::chrono::steady_clock::now();
    if (refreshScheduled_) {
        // A flood can keep the loop busy with packets before it runs the timer or goes idle: the
        // form still changes, and is painted, when its refresh is this much overdue.
        if (now - refreshDue_ >= RefreshInterval() / 2) {
            RefreshNow();
        }
        return;
    }
    refreshScheduled_ = true;
    refreshDue_ = std::max(now, lastRefresh_ + RefreshInterval());
    if (refreshDue_ == now) {
        // The first packets after a quiet while show as soon as this event-loop turn ends.
        CallAfter(&CDravikView::RefreshNow);
    } else {
        // Packets that keep coming show once per interval: a repaint per event-loop turn would
        // cost more than the packets.
        refreshTimer_.StartOnce(
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(refreshDue_ - now).count()));
    }
}

std::chrono::milliseconds CDravikView::RefreshInterval() const {
    return script_.HeldPackets().Bytes() != 0 ? kBacklogRefreshInterval : kRefreshInterval;
}

void CDravikView::RefreshNow() {
    if (!refreshScheduled_) {
        return;
    }
    refreshScheduled_ = false;
    refreshTimer_.Stop();
    lastRefresh_ = std::chrono::steady_clock::now();
    // The log holds every packet the count shows.
    logFile_.Flush();
    if (animationDue_ && tray_ != nullptr) {
        tray_->AnimateTrayIcon();
    }
    animationDue_ = false;
    form_->protocol->Flush();
    UpdateForm();
}

void CDravikView::AddProtocolInfo(const char* text) {
    AddProtocolEntry(text, eProtocolInfo);
}

void CDravikView::AddSystemErrorEntry(const char* label, uint32_t code, const char* text1, const char* text2,
                                      ErrorNumberKind kind) {
    plx::CAStr line;
    line.Format("%s: (%08X, %s) (%s, %s)", label, code, FormatSystemError(code, kind).c_str(),
                text1 != nullptr ? text1 : "-", text2 != nullptr ? text2 : "-");
    SetAcquisitionState(eAcquisitionError);
    AddProtocolEntry(line.c_str(), eProtocolError);
}

void CDravikView::AddConnectorErrorEntry(const char* label, int32_t code) {
    plx::CAStr message = connector_.TranslateErrorNo(code);
    if (message.IsEmpty()) {
        // No control to ask (it could not be created): the system's text names the failure.
        message = FormatSystemError(static_cast<uint32_t>(code));
    }
    plx::CAStr line;
    line.Format("%s: (%08X, %s) ", label, static_cast<uint32_t>(code), message.c_str());
    SetAcquisitionState(eAcquisitionError);
    AddProtocolEntry(line.c_str(), eProtocolError);
}

plx::CAStr CDravikView::FormatSystemError(uint32_t code, ErrorNumberKind kind) {
    if (kind == ErrorNumberKind::CLibrary) {
        return plx::CAStr(std::strerror(static_cast<int>(code)));
    }
    const auto text = platform::SystemMessageText(code);
    return text ? plx::CAStr(std::string(*text).c_str()) : plx::CAStr("UNKNOWN ERROR");
}

void CDravikView::SetAcquisitionState(AcquisitionState state) {
    if (tray_ != nullptr) {
        tray_->SetAcquisitionState(state);
    }
}

void CDravikView::ArmLogTimer(std::chrono::milliseconds wait) {
    logTimer_.StartOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 1)));
}

void CDravikView::OnLogTimer() {
    ArmLogTimer(logFile_.OnLogTimer(GetDravikDoc()->Settings().File, std::chrono::system_clock::now()));
    UpdateForm();
}

void CDravikView::OnTimer(wxTimerEvent& event) {
    if (event.GetId() == kLogTimerId) {
        if (LogEnabled()) {
            OnLogTimer();
        }
    } else if (event.GetId() == kScriptTimerId) {
        RunOnTimerScript();
    } else if (event.GetId() == kRefreshTimerId) {
        RefreshNow();
    }
}

bool CDravikView::StartScriptEngine() {
    return script_.Start(GetDravikDoc()->Settings().JavaScript);
}

void CDravikView::RunOnDataScript(const char* data) {
    script_.QueueOnData(data);
}

void CDravikView::OnTestData(const char* data) {
    if (running_ != 0 && GetDravikDoc()->Settings().JavaScript.Enabled != 0) {
        // The operator's click, not a delivery: it may wait for the script (behind a backlog it queues).
        script_.RunOnData(data);
    }
}

void CDravikView::RunOnTimerScript() {
    script_.RunOnTimer();
}

void CDravikView::RunOnStopScript() {
    // OnStop is the script's last word: a packet that comes from now on is logged, but counted among
    // those OnData did not get.
    script_.RunOnStop();
}

void CDravikView::RunOnHotkeyScript() {
    if (running_ != 0) {
        script_.RunOnHotkey();
    }
}

int32_t CDravikView::WriteToDevice(int32_t count, int32_t timeoutMs, const char* text) {
    if (running_ == 0) {
        return -1;
    }
    ComVariant written;
    const HRESULT hr = connector_.Call(
        VarnexDispId::Write,
        {ComVariant::FromLong(count), ComVariant::FromLong(timeoutMs), CVarnex::Text(text)}, &written);
    if (FAILED(hr)) {
        AddConnectorErrorEntry("Write:", hr);
        return -1;
    }
    return written.vt == VT_I4 ? written.lVal : -1;
}

void CDravikView::SetScriptTimer(int32_t ms) {
    scriptTimer_.Start(ms);
}

bool CDravikView::KillScriptTimer() {
    const bool wasRunning = scriptTimer_.IsRunning();
    scriptTimer_.Stop();
    return wasRunning;
}

CHotKeySettings& CDravikView::HotKeySettings() {
    return GetDravikDoc()->Settings().HotKey;
}

void CDravikView::UnregisterHotKey() {
    if (hotKeyRegistration_ != nullptr) {
        hotKeyRegistration_->UnregisterHotKey();
    }
}

bool CDravikView::RegisterHotKey() {
    return hotKeyRegistration_ != nullptr && hotKeyRegistration_->RegisterHotKey();
}

wxWindow* CDravikView::DialogParent() {
    // Behind the tray icon the window is hidden, and a box centred on it would ask the toolkit where a
    // window that is not shown lies: the box shows on its own instead.
    if (!form_ || !wxGetTopLevelParent(form_.get())->IsShown()) {
        return nullptr;
    }
    return form_.get();
}
