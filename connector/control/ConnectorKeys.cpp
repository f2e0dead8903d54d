// Key emulation of the connector control: IVarnex::EmulateKeys types a host's text into the
// window that has the keyboard focus.

#include "connector/control/Connector.h"
#include "connector/control/ControlTrace.h"
#include "connector/control/DeviceText.h"
#include "connector/keys/SendKeyEvents.h"
#include "connector/keys/X11KeyOutput.h"
#include "platform/com/ComBoundary.h"
#include "platform/errors/WinError.h"
#include "platform/x11/AnsiKeys.h"

#include <mutex>
#include <new>
#include <string>

namespace {

constexpr HRESULT kNoKeyStrokes = platform::HRESULT_FROM_WIN32(platform::ERROR_WRITE_FAULT);

} // namespace

// Types under the listen lock, so listen mode neither starts nor stops meanwhile, and the call
// returns when all is typed.
HRESULT CConnector::EmulateKeys(BSTR bstrData, LONG bTransEsc, LONG nIntCharDelay, LONG* nKeysSent) {
    return ComBoundary([&] {
        CTraceCall call(kControlTrace, "CConnector::EmulateKeys", 3);
        if (nKeysSent == nullptr) {
            return call.Return(E_POINTER);
        }
        *nKeysSent = -1;
        std::scoped_lock lock(listenLock_);
        // The receive thread types by the settings of its own start, whatever the property says now:
        // two typists at once would interleave their keys.
        if (listening_ && listener_.Receiver().TypesKeys()) {
            call.Error("CConnector::EmulateKeys -- Error: Asnc Mode already send key strokes!",
                       E_ACCESSDENIED);
            return call.Return(E_ACCESSDENIED);
        }
        const UINT length = SysStringLen(bstrData);
        if (length == 0) {
            *nKeysSent = 0;
            return call.Return(S_OK);
        }
        std::string bytes;
        HRESULT hr = S_OK;
        try {
            hr = TextToDeviceBytes(codePage_, bstrData, static_cast<int>(length), bytes);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        if (FAILED(hr) || bytes.empty()) {
            hr = FAILED(hr) ? hr : E_UNEXPECTED;
            call.Error("CConnector::EmulateKeys -- Error in WideCharToMultiByte!", hr);
            return call.Return(hr);
        }
        call.Detail("CConnector::EmulateKeys -- SendKeyStrokes:");
        call.Dump(bytes.data(), static_cast<int32_t>(bytes.size()));

        CX11KeyOutput keyboard;
        if (!keyboard.IsReady()) {
            call.Error("CConnector::EmulateKeys -- no X display with the XTEST extension to type on!",
                       kNoKeyStrokes);
            return call.Return(kNoKeyStrokes);
        }
        const int32_t sent = SendKeyEvents(bytes, bTransEsc != 0, nIntCharDelay, keyboard);
        if (!keyboard.LeftOut().empty()) {
            const std::string line =
                "CConnector::EmulateKeys -- " + platform::x11::DescribeLeftOut(keyboard.LeftOut());
            call.Detail(line.c_str());
        }
        if (sent <= 0) {
            call.Error("CConnector::EmulateKeys -- can't create key strokes!", kNoKeyStrokes);
            return call.Return(kNoKeyStrokes);
        }
        *nKeysSent = sent;
        return call.Return(S_OK);
    });
}
