#include "connector/pages/ui/ToolkitStart.h"

#include "platform/errors/WinError.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/thread.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

UiTraceFunction* g_trace = nullptr;

// An assertion inside the toolkit must not open its dialog in a host that never expects one.
void TraceAssertion(const wxString& file, int line, const wxString&, const wxString& condition,
                    const wxString& message) {
    g_trace(wxString::Format("Toolkit assertion %s:%d: %s %s", file, line, condition, message).utf8_str());
}

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

} // namespace

HRESULT StartToolkit(UiTraceFunction* trace) {
    static std::mutex lock;
    static std::optional<HRESULT> failure;
    const std::lock_guard guard(lock);
    if (failure) {
        return *failure;
    }
    if (wxTheApp == nullptr) {
        static int argc = 1;
        static char name[] = "varnex2";
        static char* argv[] = {name, nullptr};
        // The toolkit speaks X11 here: without an X display there is nothing to show on.
        if (HasDisplay()) {
            wxApp::SetInstance(new wxApp);
            if (wxEntryStart(argc, argv)) {
                g_trace = trace;
                wxSetAssertHandler(TraceAssertion);
                return S_OK;
            }
        }
        failure = platform::HRESULT_FROM_WIN32(platform::ERROR_NOT_SUPPORTED);
        return *failure;
    }
    return wxIsMainThread() ? S_OK : RPC_E_WRONG_THREAD;
}
