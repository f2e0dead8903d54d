// Packets through the acquisition view (protocol display and log file on, scripting off) against
// the connector's own delivery to a counting sink, on the same kind of stream in the same run:
// CR LF lines written into a pseudo-terminal that COM9 links to, and the connector's test device.
// Reports both rates and their ratio, the longest gap between repaints of the protocol list while
// flooded, whether the log holds every packet, and the resident memory across a long flood; then the
// same for lines of 45,000 characters, whose protocol lines are far longer than a list shows.
// Run under a display: scripts/with-xvfb build/bench/app/view_bench [packets]
#include "app/view/DravikDoc.h"
#include "app/view/DravikForm.h"
#include "app/view/DravikView.h"
#include "app/view/Varnex.h"
#include "bench/connector/CountingSink.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/MainContextSource.h"
#include "platform/devices/DeviceNames.h"
#include "platform/system/SharedLibrary.h"
#include "tests/support/PseudoTerminal.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kLine = "The quick brown fox jumps over the lazy dog.\r\n";
constexpr int kSerialPort = 9;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the event loop until `done` holds; false after `limit`.
bool RunUntil(wxEventLoopBase& loop, const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        loop.DispatchTimeout(50);
    }
    return true;
}

// Writes the lines as fast as they are taken, never more than kBacklog ahead of what the
// consumer has shown: a device that floods, without a backlog that grows for the whole run (which
// would measure the connector's queue rather than the consumer).
constexpr size_t kBacklog = 20000;

void WriteLines(CPseudoTerminal& line, const std::string& text, size_t count,
                const std::atomic<size_t>& delivered) {
    // Blocks of about 46 KB: a thousand short lines, or a single long one.
    const size_t perBlock = std::max<size_t>(1, 46000 / text.size());
    std::string block;
    for (size_t i = 0; i < perBlock; ++i) {
        block += text;
    }
    for (size_t sent = 0; sent < count; sent += perBlock) {
        while (sent > delivered.load() + kBacklog) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        line.Send(count - sent >= perBlock ? block : block.substr(0, (count - sent) * text.size()));
    }
}

// The connector's delivery alone: a control made by class id, as the view makes it, with the
// settings the view gives it, and a sink that only counts. `text` is the line written into `line`.
double SinkRate(wxEventLoopBase& loop, CPseudoTerminal* line, const std::string& text, size_t packets) {
    CVarnex control;
    auto sink = bench_support::CCountingSink::Create();
    if (FAILED(control.Create()) || FAILED(control.Advise(sink.Get()))) {
        std::fprintf(stderr, "the reference control could not be made\n");
        return 0;
    }
    using namespace VarnexDispId;
    control.PutLong(IOType, line != nullptr ? 3 : 1);
    control.PutText(Device, "\\\\.\\COM9");
    for (DISPID flag : {XOnXOff, RTSCTS, DTRDSR}) {
        control.PutBool(flag, false);
    }
    control.PutBool(UseDelimiter, line != nullptr);
    control.PutText(Delimiter, "\\r\\n");
    control.PutLong(NoOfBytes, line != nullptr ? 64000 : 44);
    control.Call(EscapeZeroBytes, {ComVariant::FromBool(true)});
    if (FAILED(control.Call(Open, {})) || FAILED(control.Call(StartListen, {}))) {
        std::fprintf(stderr, "the reference control did not start listening\n");
        return 0;
    }
    const auto begin = Clock::now();
    std::atomic<size_t> delivered{0};
    std::thread writer([&] {
        if (line != nullptr) {
            WriteLines(*line, text, packets, delivered);
        }
    });
    RunUntil(
        loop,
        [&] {
            delivered = sink->received;
            return sink->received >= packets;
        },
        std::chrono::seconds(600));
    const double seconds = Seconds(Clock::now() - begin);
    writer.join();
    control.Call(Close, {});
    return static_cast<double>(packets) / seconds;
}

struct ViewRun {
    double rate = 0;
    double longestRepaintGap = 0;
    size_t loggedLines = 0;
    size_t counted = 0;
    long residentBeforeKiB = 0;
    long residentAfterKiB = 0;
};

// The same stream through the real view in a frame: every packet shown, counted and logged.
ViewRun ViewRate(wxEventLoopBase& loop, CPseudoTerminal* line, const std::string& text, size_t packets,
                 const fs::path& logFolder, size_t warmUp) {
    ViewRun run;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Dravik");
    wxTheApp->SetTopWindow(frame);
    {
        wxDocManager manager;
        new wxDocTemplate(&manager, "Dravik", "*.DKI", "", "DKI", "Dravik Document", "Dravik View",
                          wxCLASSINFO(CDravikDoc), wxCLASSINFO(CDravikView));
        auto* doc = wxStaticCast(manager.CreateDocument(wxEmptyString, wxDOC_NEW), CDravikDoc);
        auto* view = wxStaticCast(doc->GetFirstView(), CDravikView);
        frame->Show();
        CDocumentSettings& settings = doc->Settings();
        settings.Varnex.IOType = line != nullptr ? 3 : 1;
        settings.Varnex.COMPort = kSerialPort;
        settings.Varnex.XOnXOff = settings.Varnex.RtsCts = settings.Varnex.DtrDsr = 0;
        settings.Varnex.UseDelimiter = line != nullptr ? 1 : 0;
        settings.Varnex.Delimiter = "\\r\\n";
        settings.Varnex.NoOfBytes = line != nullptr ? 64000 : 44;
        settings.Varnex.ConnectionRetries = 0;
        settings.Common.DisplayData = 1;
        settings.JavaScript.Enabled = 0;
        settings.File.Enabled = 1;
        settings.File.Path = (logFolder.string() + "/").c_str();
        settings.File.Name = "bench";
        settings.File.Extension = "txt";
        settings.File.Interval = 0; // one file for the whole run, settled at the stop
        view->OnInitialUpdate();
        fs::remove(logFolder / "bench.txt");

        Clock::time_point lastPaint;
        bool flooding = false;
        for (wxWindow* child : view->Form()->protocol->GetChildren()) {
            child->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
                const auto now = Clock::now();
                if (flooding && lastPaint != Clock::time_point()) {
                    run.longestRepaintGap = std::max(run.longestRepaintGap, Seconds(now - lastPaint));
                }
                lastPaint = now;
                event.Skip();
            });
        }
        std::atomic<size_t> delivered{0};
        const auto count = [view, &delivered] {
            delivered = std::stoul(view->Form()->packetCount->GetLabel().ToStdString());
            return delivered.load();
        };
        view->Start(1);
        if (!view->IsRunning()) {
            std::fprintf(stderr, "the view did not start\n");
            return run;
        }
        std::thread writer([&] {
            if (line != nullptr) {
                WriteLines(*line, text, warmUp + packets, delivered);
            }
        });
        RunUntil(
            loop, [&] { return count() >= warmUp; }, std::chrono::seconds(600));
        run.residentBeforeKiB = ResidentKiB();
        flooding = true;
        const size_t start = count();
        const auto begin = Clock::now();
        RunUntil(
            loop, [&] { return count() >= warmUp + packets; }, std::chrono::seconds(1200));
        const double seconds = Seconds(Clock::now() - begin);
        flooding = false;
        run.rate = static_cast<double>(count() - start) / seconds;
        run.residentAfterKiB = ResidentKiB();
        writer.join();
        view->CloseConnection(eCloseKeep);
        run.counted = count();
        std::ifstream log(logFolder / "bench.txt");
        std::string text;
        while (std::getline(log, text)) {
            ++run.loggedLines;
        }
    }
    frame->Destroy();
    loop.DispatchTimeout(10);
    return run;
}

void Report(const char* source, double sinkRate, const ViewRun& view) {
    std::printf("%s: sink %.0f packets/s, view %.0f packets/s, ratio %.2f; longest repaint gap %.0f ms; "
                "log %zu lines of %zu packets; resident %ld KiB -> %ld KiB (%+ld KiB)\n",
                source, sinkRate, view.rate, sinkRate > 0 ? view.rate / sinkRate : 0.0,
                view.longestRepaintGap * 1000, view.loggedLines, view.counted, view.residentBeforeKiB,
                view.residentAfterKiB, view.residentAfterKiB - view.residentBeforeKiB);
}

} // namespace

int main(int argc, char** argv) {
    const size_t packets = argc > 1 ? std::stoul(argv[1]) : 100000;
    std::string folder = (fs::temp_directory_path() / "view-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        return 1;
    }
    setenv("DRAVIK_REGISTRY", (fs::path(folder) / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(folder) / "config").c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    auto component = platform::SharedLibrary::Open(VARNEX_LIBRARY);
    auto* registerServer = component ? component->Function<HRESULT()>("DllRegisterServer") : nullptr;
    wxApp::SetInstance(new wxApp);
    if (registerServer == nullptr || FAILED(registerServer()) || !wxEntryStart(argc, argv)) {
        return 1;
    }
    int result = 0;
    CoInitialize(nullptr);
    {
        MainContextSource apartment;
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        CPseudoTerminal line;
        fs::create_directories(platform::DeviceLinkFolder());
        fs::create_symlink(line.SlavePath(), platform::DeviceLinkFolder() + "com9");

        const size_t warmUp = 10000;
        const double serialSink = SinkRate(loop, &line, kLine, packets);
        const ViewRun serialView = ViewRate(loop, &line, kLine, packets, folder, warmUp);
        Report("pseudo-terminal", serialSink, serialView);

        // A device that sends long records: 45,000 characters a line.
        std::string longLine;
        while (longLine.size() < 45000) {
            longLine += kLine.substr(0, kLine.size() - 2);
        }
        longLine.resize(45000);
        longLine += "\r\n";
        const size_t longPackets = 2000;
        const size_t longWarmUp = 20;
        const double longSink = SinkRate(loop, &line, longLine, longPackets);
        const ViewRun longView = ViewRate(loop, &line, longLine, longPackets, folder, longWarmUp);
        Report("pseudo-terminal, 45000-byte lines", longSink, longView);

        // The test device reads on its own pace; a few seconds of it.
        const size_t paced = 3000;
        const double testSink = SinkRate(loop, nullptr, kLine, paced);
        const ViewRun testView = ViewRate(loop, nullptr, kLine, paced, folder, 100);
        Report("test device", testSink, testView);
        const bool complete =
            serialView.counted == warmUp + packets && serialView.loggedLines == serialView.counted &&
            longView.counted == longWarmUp + longPackets && longView.loggedLines == longView.counted &&
            testView.loggedLines == testView.counted;
        result = complete ? 0 : 1;
    }
    CoUninitialize();
    wxEntryCleanup();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}
