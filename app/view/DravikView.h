#pragma once

#include "app/script/AcquisitionScript.h"
#include "app/script/HotKeyRegistration.h"
#include "app/script/ScriptView.h"
#include "app/view/AcquisitionLogFile.h"
#include "app/view/AcquisitionTray.h"
#include "app/view/AcquisitionTypes.h"
#include "app/view/ProtocolLines.h"
#include "app/view/ProtocolList.h"
#include "app/view/Varnex.h"
#include "app/view/VarnexEventSink.h"
#include "foundation/strings/AStr.h"
#include "platform/com/ComPtr.h"

#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDravikDoc;
class CDravikForm;

namespace platform {
class ServicedWaits;
}

// The acquisition view: runs one acquisition at a time over the connector control. It pushes the
// document's connector settings into the control, opens it with retries, listens, shows every
// packet, error and state change as a protocol line, writes the acquisition log file, and stops,
// restarts or closes on command or when the peer ends the connection. Everything runs on the
// user-interface thread; the control's events arrive there through the thread's apartment.
// The document's scripts run on its packets, timer, hot key and stop; a stop, restart or close
// waits for a script handler that runs a dialog. Every packet the control delivers from the
// beginning of a start until the connection is closed is shown, counted and logged as it comes;
// OnData gets it after OnStart, and before OnStop unless the stop came first, which then says how
// many packets OnData did not get. Listen mode delivers whenever this thread waits for the control
// (while StartListen waits for its threads, while StopListen ends them), so packets come in before
// the script engine runs at a start and while a stop closes.
class CDravikView : public wxView, public IProtocolLines, public IVarnexEventHandler, public IScriptView {
public:
    // Timer ids: the log file's moves, the script timer and the refresh of a flood's packets.
    static constexpr int kLogTimerId = 1;
    static constexpr int kScriptTimerId = 2;
    static constexpr int kRefreshTimerId = 3;
    // Packets show at most this often while they keep coming.
    static constexpr std::chrono::milliseconds kRefreshInterval{50};
    // And while packets wait for the scripts: laying out the protocol's rows takes more time than
    // most scripts, which would work the backlog off several times slower.
    static constexpr std::chrono::milliseconds kBacklogRefreshInterval{250};

    CDravikView();
    ~CDravikView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // After the Preferences dialog, whatever its answer: the Test Data button, the connector's
    // trace level (at once, also while it runs) and the running script's logging follow the
    // document.
    void ApplyPreferences();
    // Prepares the run for the document: columns, counters, state, start time, auto start.
    // Called by the shell after every New and Open (and at program start, where the auto start
    // waits for the main loop: `startFromLoop`, so that the window shows first).
    void OnInitialUpdate(bool startFromLoop = false);

    CDravikDoc* GetDravikDoc() const;
    CDravikForm* Form() const { return form_.get(); }
    CVarnex& Connector() { return connector_; }
    CAcquisitionLogFile& LogFile() { return logFile_; }
    bool IsRunning() const { return running_ != 0; }
    // A start waits for its connection, with the window alive: the window's events run inside the
    // start, which nothing may enter again.
    bool IsConnecting() const { return connecting_ != nullptr; }

    // The run.
    HRESULT ConfigureConnector();
    int32_t OpenConnection(int start);
    int Start(int start);
    int Stop();
    // The stop after its question: OnStop, then the connection closes with mode.
    int StopWithoutQuestion(CloseMode mode);
    int CloseConnection(CloseMode mode);
    int CanClose();
    void OnStartStop();
    void OnRestart();
    void OnClearProtocol();
    // The stop question: a CloseMode, or 0 to go on with the acquisition.
    int AskStop();

    // The protocol.
    void AddProtocolEntry(const char* text, ProtocolEntryType type) override;
    void AddProtocolInfo(const char* text) override;
    void AddSystemErrorEntry(const char* label, uint32_t code, const char* text1, const char* text2,
                             ErrorNumberKind kind = ErrorNumberKind::System) override;
    void AddConnectorErrorEntry(const char* label, int32_t code);
    static plx::CAStr FormatSystemError(uint32_t code, ErrorNumberKind kind = ErrorNumberKind::System);
    // Appends packet text as the protocol shows it: an escaped NUL as 0xD8, a doubled backslash as
    // one.
    static void AppendDisplayForm(const char* data, std::string& shown);

    void SetAcquisitionState(AcquisitionState state);

    // The log file's timer tick (also called by the timer).
    void OnLogTimer();

    // The acquisition's scripts; the main window's hot key runs OnHotkey.
    CAcquisitionScript& Script() { return script_; }
    void RunOnHotkeyScript();
    // Test data from the operator: the OnData script gets it as it would get a packet, while the
    // acquisition runs with scripting on; nothing else sees it (no protocol, count, log or device).
    void OnTestData(const char* data);
    // Where the scripts' EnableHotkey registers the hot key (null: nowhere, it fails).
    void SetHotKeyRegistration(IHotKeyRegistration* registration) { hotKeyRegistration_ = registration; }

    // What the scripts do through the view.
    int32_t WriteToDevice(int32_t count, int32_t timeoutMs, const char* text) override;
    void SetScriptTimer(int32_t ms) override;
    bool KillScriptTimer() override;
    CHotKeySettings& HotKeySettings() override;
    void UnregisterHotKey() override;
    bool RegisterHotKey() override;
    wxWindow* DialogParent() override;

    // The control's events. Packets count from the beginning of a start until the connection is
    // closed; a lost connection and error signals always reach the protocol.
    void OnConnectorData(const char* data) override;
    void OnConnectorClose() override;
    void OnConnectorError(int32_t code) override;

private:
    // The steps of the acquisition's script.
    bool StartScriptEngine();
    void RunOnDataScript(const char* data);
    void RunOnTimerScript();
    void RunOnStopScript();

    // The start of a restart whose stop has ended the acquisition.
    void StartAfterStop();
    // The stop or restart that the lost connection of acquisition number `acquisition` calls for;
    // nothing once that acquisition has ended or its stop has begun.
    void EndLostAcquisition(int acquisition, bool restart);
    // A question of a stop or close, with these buttons; one at a time.
    int Ask(const char* question, long buttons);
    // Runs action now, or once the open question is answered (the last such action only).
    void RunAfterQuestion(std::function<void()> action);
    // While connecting, the close, Stop and Exit give the start up: its attempt and pause end, no
    // other attempt is made, and `then` (the close itself) runs from the main loop once the start has
    // failed.
    void GiveUpConnecting(std::function<void()> then);
    // The connector dropped received packets: an error line says so.
    void AddPacketsDroppedEntry();
    void UpdateForm();
    // Packets change the form (protocol list, count, tray icon) and reach the log file's disk at
    // the end of the event-loop turn they came in, or once per kRefreshInterval while they keep
    // coming.
    void ScheduleRefresh();
    void RefreshNow();
    std::chrono::milliseconds RefreshInterval() const;
    void ArmLogTimer(std::chrono::milliseconds wait);
    bool ConnectorReportsOpen();
    bool LogEnabled() const;
    void InitImageList();

    void OnTimer(wxTimerEvent& event);
    void OnStartStopCommand(wxCommandEvent& event);
    void OnRestartCommand(wxCommandEvent& event);
    void OnClearCommand(wxCommandEvent& event);

    wxWeakRef<CDravikForm> form_;
    CVarnex connector_;
    ComPtr<CVarnexEventSink> sink_;
    bool refreshScheduled_ = false;
    std::chrono::steady_clock::time_point lastRefresh_;
    std::chrono::steady_clock::time_point refreshDue_;
    bool animationDue_ = false;
    // The display form of the packet being queued, its storage kept from packet to packet.
    std::string shownText_;
    IAcquisitionTray* tray_ = nullptr;
    CAcquisitionLogFile logFile_;
    wxImageList images_;
    wxTimer logTimer_;
    wxTimer scriptTimer_;
    wxTimer refreshTimer_;

    wxString startTime_ = "---";
    wxString status_ = "Stopped...";
    int32_t running_ = 0;
    // From the beginning of a start until the connection is closed: packets are taken in.
    bool acquiring_ = false;
    // The waits of the connection attempts under way, and what waits for the start to end.
    platform::ServicedWaits* connecting_ = nullptr;
    std::vector<std::function<void()>> afterStart_;
    // Moves on at every start and at the beginning of every stop: what a lost connection leaves for
    // later acts while its acquisition runs, and its stop has not begun.
    int acquisitionNumber_ = 0;
    int32_t packetCount_ = 0;
    bool firstInitialUpdate_ = true;
    bool questionOpen_ = false;
    std::function<void()> afterQuestion_;
    // What the acquisition's lost connection left to its stop: whether the stop (or restart) it calls
    // for has come, and whether the operator chose to go on once the connection was gone, so that
    // this stop ends the acquisition without asking again.
    struct LostConnection {
        bool stopCame = false;
        bool goOnAnswered = false;
    } lostConnection_;
    IHotKeyRegistration* hotKeyRegistration_ = nullptr;
    // Last, so that the engine goes before anything its scripts use.
    CAcquisitionScript script_{*this};

    wxDECLARE_DYNAMIC_CLASS(CDravikView);
    wxDECLARE_EVENT_TABLE();
};
