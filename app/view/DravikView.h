#pragma once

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
#include <memory>

class CDravikDoc;
class CDravikForm;

// The acquisition view: runs one acquisition at a time over the connector control. It pushes the
// document's connector settings into the control, opens it with retries, listens, shows every
// packet, error and state change as a protocol line, writes the acquisition log file, and stops,
// restarts or closes on command or when the peer ends the connection. Everything runs on the
// user-interface thread; the control's events arrive there through the thread's apartment.
class CDravikView : public wxView, public IProtocolLines, public IVarnexEventHandler {
public:
    // Timer ids: the log file's moves and the script timer.
    static constexpr int kLogTimerId = 1;
    static constexpr int kScriptTimerId = 2;
    static constexpr std::chrono::milliseconds kLongestBatch{50};

    CDravikView();
    ~CDravikView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // Prepares the run for the document: columns, counters, state, start time, auto start.
    // Called by the shell after every New and Open (and at program start).
    void OnInitialUpdate();

    CDravikDoc* GetDravikDoc() const;
    CDravikForm* Form() const { return form_.get(); }
    CVarnex& Connector() { return connector_; }
    CAcquisitionLogFile& LogFile() { return logFile_; }
    bool IsRunning() const { return running_ != 0; }

    // The run.
    HRESULT ConfigureConnector();
    int32_t OpenConnection(int start);
    int Start(int start);
    int Stop();
    int CloseConnection(CloseMode mode);
    int CanClose();
    void OnStartStop();
    void OnRestart();
    void OnClearProtocol();
    // The stop question: a CloseMode, or 0 to go on with the acquisition.
    int AskStop();

    // The protocol.
    void AddProtocolEntry(const char* text, ProtocolEntryType type);
    void AddProtocolInfo(const char* text) override;
    void AddSystemErrorEntry(const char* label, uint32_t code, const char* text1, const char* text2,
                             ErrorNumberKind kind = ErrorNumberKind::System) override;
    void AddConnectorErrorEntry(const char* label, int32_t code);
    static plx::CAStr FormatSystemError(uint32_t code, ErrorNumberKind kind = ErrorNumberKind::System);
    static plx::CAStr FormatDate();
    static plx::CAStr FormatTime();
    // Packet text as the protocol shows it: an escaped NUL as 0xD8, a doubled backslash as one.
    static plx::CAStr DisplayForm(const char* data);

    void SetAcquisitionState(AcquisitionState state);

    // The log file's timer tick (also called by the timer).
    void OnLogTimer();

    // The control's events.
    void OnConnectorData(const char* data) override;
    void OnConnectorClose() override;
    void OnConnectorError(int32_t code) override;

private:
    // The steps of the acquisition's script. The script engine plugs in here; without it each
    // step does what it does with scripting off.
    bool StartScriptEngine();
    void RunOnDataScript(const char* data);
    void RunOnTimerScript();
    void RunOnStopScript();

    void UpdateForm();
    // Packets change the form once per event-loop turn (or per kLongestBatch while flooded).
    void ScheduleRefresh();
    void RefreshNow();
    static CProtocolList::Line ProtocolLine(const char* text, ProtocolEntryType type);
    void ArmLogTimer(int32_t seconds);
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
    std::chrono::steady_clock::time_point batchStart_;
    IAcquisitionTray* tray_ = nullptr;
    CAcquisitionLogFile logFile_;
    wxImageList images_;
    wxTimer logTimer_;
    wxTimer scriptTimer_;

    wxString startTime_ = "---";
    wxString packetCountText_ = "000";
    wxString status_ = "Stopped...";
    int32_t running_ = 0;
    int32_t packetCount_ = 0;
    bool firstInitialUpdate_ = true;

    wxDECLARE_DYNAMIC_CLASS(CDravikView);
    wxDECLARE_EVENT_TABLE();
};
