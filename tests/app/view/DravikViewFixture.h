#pragma once

#include "app/view/AcquisitionTray.h"
#include "app/view/DravikDoc.h"
#include "app/view/DravikView.h"
#include "platform/com/MainContextSource.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/frame.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The main window's side of the acquisition, recorded.
class CRecordingFrame : public wxFrame, public IAcquisitionTray {
public:
    CRecordingFrame() : wxFrame(nullptr, wxID_ANY, "Dravik") {}
    void AnimateTrayIcon() override { ++animations; }
    void SetAcquisitionState(AcquisitionState state) override { states.push_back(state); }

    int animations = 0;
    std::vector<AcquisitionState> states;
};

// A protocol line as the list shows it.
struct ProtocolLine {
    int image;
    std::string date;
    std::string time;
    std::string text; // UTF-8
};

// The real document and view in a frame, made by the document manager from the program's
// template; the connector registered with regsvr in the test's registry and created by class id;
// its events delivered through the main thread's apartment by the real event loop. The document
// is set for a serial line on COM7, linked to a pseudo-terminal the test plays the peer of:
// CR LF delimiter, no handshakes, no retries, no log, no scripting and empty script sections.
class DravikViewTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The connector library the test registers.
    virtual std::string ConnectorLibrary() const { return VARNEX_LIBRARY; }

    CDocumentSettings& Settings() { return doc_->Settings(); }
    // Runs the event loop until `done` holds, up to 10 s.
    static bool RunUntil(const std::function<bool()>& done);
    // The protocol, newest line first.
    std::vector<ProtocolLine> Lines() const;
    size_t CountLines(const std::string& prefix) const;
    // The protocol's texts, oldest first.
    std::vector<std::string> Texts() const;
    // COM<n> linked to `target` in the device link folder.
    void LinkCom(int number, const std::filesystem::path& target);
    // Makes the connection end as the connector does when the peer goes away: the control closes
    // and raises OnClose to its sinks.
    void LoseConnection();
    // Log to a folder of its own as "log.txt", moved only at the stop unless a test sets an interval.
    void EnableLog(const std::filesystem::path& folder);

    static std::string ReadAll(const std::filesystem::path& path);

    CPseudoTerminal line_;
    CRecordingFrame* frame_ = nullptr;
    std::unique_ptr<wxDocManager> manager_;
    CDravikDoc* doc_ = nullptr;
    CDravikView* view_ = nullptr;

private:
    std::unique_ptr<MainContextSource> apartmentSource_;
    std::vector<std::filesystem::path> links_;
};

// Registers the connector library (and so its proxy/stub beside it) once per process.
void RegisterConnectorOnce(const std::string& library);
