// Open and Close of the connection, listen mode, and the events that reach the host on its own
// thread.

#include "connector/control/Connector.h"
#include "connector/control/ControlTrace.h"
#include "connector/control/InstanceRegistry.h"
#include "connector/control/ListenSettings.h"
#include "connector/control/ProcessEnd.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/control/VarnexEventSender.h"
#include "connector/io/SerialSettingsString.h"
#include "connector/trace/TraceLog.h"
#include "platform/com/AmbientProperty.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Marshal.h"
#include "platform/errors/WinError.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr HRESULT kNotOpen = platform::HRESULT_FROM_WIN32(platform::ERROR_NOT_READY);
constexpr HRESULT kBusy = platform::HRESULT_FROM_WIN32(platform::ERROR_BUSY);
constexpr HRESULT kIOTypeNone = platform::HRESULT_FROM_WIN32(platform::ERROR_BAD_UNIT);
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
constexpr int32_t kDeviceTimeoutMs = 60000;
// How often the close at the end of the process tries the device lock that another thread holds.
constexpr std::chrono::milliseconds kDeviceLockRetry{5};
constexpr size_t kInstanceLineLimit = 200;

// Guards the OnClose registration of every control of the process.
platform::CriticalSection& OnCloseLock() {
    static platform::CriticalSection lock;
    return lock;
}

void Info(const std::string& text, int32_t level, int32_t code = 0) {
    kControlTrace.write(text.c_str(), -1, false, code, kControlTrace.infoType, level);
}

// The device's name of a TCP client: Host, ":" and Service up to its first "#"; what follows the "#"
// is the device's parameter.
struct TcpTarget {
    std::string device;
    std::optional<std::string> parameter;
};

TcpTarget SplitTcpService(const std::string& host, const std::string& service) {
    const size_t hash = service.find('#');
    if (hash == std::string::npos) {
        return {host + ":" + service, std::nullopt};
    }
    return {host + ":" + service.substr(0, hash), service.substr(hash + 1)};
}

void TraceInstanceName(const std::u16string& name) {
    Info(platform::Utf16ToAnsi(name), 5);
}

} // namespace

// Counts a delivery whose handlers run on the host's thread; the report of a peer's close that
// arrived during it is posted again once the outermost delivery has returned.
class CConnector::CDeliveryScope {
public:
    explicit CDeliveryScope(CConnector& control) : control_(control) { ++control_.deliveryDepth_; }
    ~CDeliveryScope() {
        if (--control_.deliveryDepth_ == 0 && control_.closeAfterDelivery_) {
            control_.closeAfterDelivery_ = false;
            control_.onCloseRecord_->PostOnClose();
            control_.onCloseRecord_->LeaveOnClose();
        }
    }
    CDeliveryScope(const CDeliveryScope&) = delete;
    CDeliveryScope& operator=(const CDeliveryScope&) = delete;

private:
    CConnector& control_;
};

// --- Open ---

HRESULT CConnector::Open() {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::Open", 3);
        const HRESULT hr = OpenLocked(call);
        if (FAILED(hr)) {
            call.Error("CConnector::Open -- Could not open device!", hr);
        }
        return call.Return(hr);
    });
}

HRESULT CConnector::OpenLocked(const CTraceCall& call) {
    if (open_) {
        call.Error("CConnector::Open -- Connection already open!", kBusy);
        return kBusy;
    }
    if (listener_.IsStopping()) {
        call.Error("CConnector::Open -- Listen mode is being stopped!", kBusy);
        return kBusy;
    }
    const std::u16string name = QueryInstanceName();
    CloseDoubleInstance(name);
    Info("    Set actual instance to: " + platform::Utf16ToAnsi(name), 3);
    instanceName_ = name;
    CInstanceRegistry::Instance().Set(name, this);
    Info("    Instance successfully set", 3);

    HRESULT hr = S_OK;
    if (onCloseRecord_->Running() != 0) {
        call.Error("CConnector::Open -- OnClose event is currently running!", kBusy);
        hr = kBusy;
    }
    // Guarded here, so that a device or a registration that cannot be made (no descriptor left)
    // fails like any other and the name is given back.
    if (SUCCEEDED(hr)) {
        hr = ComBoundary([&] { return OpenDevice(call); });
    }
    if (SUCCEEDED(hr)) {
        hr = ComBoundary([&] { return RegisterOnClose(call); });
        if (FAILED(hr)) {
            device_.Close(kDeviceTimeoutMs);
        }
    }
    if (FAILED(hr)) {
        // A control that did not open keeps no name: the next control of that name finds it free.
        CInstanceRegistry::Instance().Remove(name, this);
        return hr;
    }
    open_ = true;
    CloseOpenControlsAtExitAfterOpen();
    Info("CConnector::IsOpen = TRUE", 3);
    return hr;
}

std::u16string CConnector::QueryInstanceName() const {
    ComVariant displayName;
    HRESULT hr = GetAmbientProperty(clientSite_.Get(), DISPID_AMBIENT_DISPLAYNAME, &displayName);
    if (hr == S_OK && displayName.vt != VT_BSTR) {
        hr = VariantChangeType(&displayName, &displayName, 0, VT_BSTR);
    }
    std::string line;
    std::u16string name;
    if (hr != S_OK) {
        line = "    Can't get Ambient Display Name, using default: ";
        name = defaultInstanceName_;
    } else if (SysStringLen(displayName.bstrVal) == 0) {
        line = "    Empty Ambient Display Name, using default: ";
        name = defaultInstanceName_;
    } else {
        line = "    Ambient Display Name: ";
        name = ComBstr::CopyOf(displayName.bstrVal).View();
    }
    line += platform::Utf16ToAnsi(name);
    Info(line.substr(0, kInstanceLineLimit), 3, hr);
    return name;
}

void CConnector::CloseDoubleInstance(const std::u16string& name) {
    // The registry's lock is not held while the other control closes.
    ComPtr<CConnector> other = CInstanceRegistry::Instance().FindOther(name, this);
    if (other) {
        Info("    Found double instance, closing: " + platform::Utf16ToAnsi(name), 3);
        other->Close();
        Info("    Closed", 3);
    }
}

HRESULT CConnector::OpenDevice(const CTraceCall& call) {
    const auto ansi = [this](DISPID dispid) {
        return platform::Utf16ToAnsi(ComBstr::CopyOf(properties_.Text(dispid)).View());
    };
    const LONG type = properties_.Number(VarnexDispId::IOType);
    std::string device;
    std::optional<std::string> parameter = std::string();
    int32_t holderType = -1;
    holdsSenderBack_ = true;
    switch (type) {
    case eNone:
        call.Error("CConnector::Open -- Cannot open connection with IOType None!", kIOTypeNone);
        return kIOTypeNone;
    case eNULL:
        Info("CConnector::Open -- Device Type: NULL", 1);
        holderType = eHolderNULL;
        break;
    case eFILE:
        Info("CConnector::Open -- Device Type: FILE", 1);
        holderType = eHolderFile;
        device = ansi(VarnexDispId::Device);
        Info(device, 3);
        break;
    case eCOM: {
        Info("CConnector::Open -- Device Type: SERIAL", 1);
        holderType = eHolderCOM;
        device = ansi(VarnexDispId::Device);
        const std::string baud = ansi(VarnexDispId::Baud);
        const std::string parity = ansi(VarnexDispId::Parity);
        const std::string stop = ansi(VarnexDispId::Stop);
        const std::string data = ansi(VarnexDispId::Data);
        parameter = BuildSerialSettingsString(
            {baud, parity, stop, data, properties_.Flag(VarnexDispId::XOnXOff),
             properties_.Flag(VarnexDispId::DTRDSR), properties_.Flag(VarnexDispId::RTSCTS),
             properties_.Flag(VarnexDispId::DTRDefault), properties_.Flag(VarnexDispId::RTSDefault)});
        if (!parameter) {
            return E_INVALIDARG;
        }
        // Input flow control: RTS/CTS drops RTS, XON/XOFF sends XOFF, while the input waits.
        holdsSenderBack_ = properties_.Flag(VarnexDispId::XOnXOff) || properties_.Flag(VarnexDispId::RTSCTS);
        Info(*parameter, 3);
        break;
    }
    case eLPT:
        Info("CConnector::Open -- Device Type: PARALLEL", 1);
        holderType = eHolderLPT;
        device = ansi(VarnexDispId::Device);
        Info(device, 3);
        break;
    case eTCP: {
        Info("CConnector::Open -- Device Type: TCP Client", 1);
        holderType = eHolderTCPClient;
        TcpTarget target = SplitTcpService(ansi(VarnexDispId::Host), ansi(VarnexDispId::Service));
        device = std::move(target.device);
        parameter = std::move(target.parameter);
        Info(device, 3);
        Info(parameter.value_or(""), 3);
        break;
    }
    case eBTH:
        Info("CConnector::Open -- Device Type: BTH Client", 1);
        holderType = eHolderBTHClient;
        device = ansi(VarnexDispId::Host);
        parameter = ansi(VarnexDispId::Service);
        Info(device + "/" + *parameter, 3);
        break;
    default:
        // No device kind: the open ends as it does for a holder without a device.
        return E_UNEXPECTED;
    }
    HRESULT hr = device_.CreateIO(holderType);
    if (SUCCEEDED(hr)) {
        hr = device_.Open(device.c_str(), kDeviceTimeoutMs, parameter ? parameter->c_str() : nullptr);
    }
    return hr;
}

// --- OnClose ---

HRESULT CConnector::RegisterOnClose(const CTraceCall& call) {
    std::scoped_lock lock(OnCloseLock());
    Info("CConnector::Register Interface", 3);
    if (!onCloseRecord_->Register(this)) {
        call.Error(
            "CConnector::Open -- Error when marshalling interface <IInternalConnector> for OnClose event!",
            CO_E_NOTINITIALIZED);
        return S_OK;
    }
    const HRESULT hr =
        device_.SetCallbacks(&CConnector::OnCloseInit, &CConnector::OnCloseHandler, onCloseRecord_.get());
    kControlTrace.write("CConnector::RegisterOnClose!", -1, false, hr, kControlTrace.errorType,
                        kControlTrace.errorLevel);
    return hr;
}

void CConnector::OnCloseInit(void*) {
    // The record was filled in on the host's thread before the device got it; the report of a close
    // is posted there, so nothing has to be unmarshalled for it here.
    CTraceCall call(kControlTrace, "CConnector::OnCloseInit", 3);
}

// Runs on the device's close watcher, which must not be ended by a throw.
void CConnector::OnCloseHandler(void* record) {
    ComBoundary([record] {
        CTraceCall call(kControlTrace, "CConnector::OnCloseHandler", 3);
        static_cast<COnCloseRecord*>(record)->PostOnClose();
        return S_OK;
    });
}

HRESULT CConnector::OnClose() {
    onCloseRecord_->EnterOnClose();
    // Counted as running until it returns, however it returns, unless it stays due.
    struct RunningReport {
        COnCloseRecord& record;
        bool ends = true;
        ~RunningReport() {
            if (ends) {
                record.LeaveOnClose();
            }
        }
    } report{*onCloseRecord_};
    return ComBoundary([&] {
        CTraceCall call(kControlTrace, "CConnector::OnClose", 3);
        if (listening_ && deliveryDepth_ > 0) {
            // A handler of a delivery runs the host's calls (a dialog, say): the packets after that
            // delivery wait for it to return, so the close is reported after it. The report stays
            // counted as running meanwhile; one report is enough when one is due already.
            call.Detail("CConnector::OnClose -- reported after the delivery under way");
            report.ends = std::exchange(closeAfterDelivery_, true);
            return call.Return(S_OK);
        }
        // The peer's close may reach the host before the packets it sent before: those go first,
        // and the report comes again once they have been delivered, while the host's thread goes
        // on. It stays counted until then; one report waiting is enough.
        if (listening_ && !listener_.DeliveredBeforeClose()) {
            call.Detail("CConnector::OnClose -- reported once the received data are delivered");
            const HRESULT waits = ComBoundary([&] {
                report.ends = !listener_.ReportWhenDelivered([record = onCloseRecord_] {
                    record->PostOnClose();
                    record->LeaveOnClose();
                });
                return S_OK;
            });
            if (SUCCEEDED(waits)) {
                return call.Return(S_OK);
            }
            // Nothing can wait for the deliveries (no thread left): the host hears of the close now,
            // and what was not delivered yet is dropped with listen mode.
            call.Error("CConnector::OnClose -- cannot wait for the received data, the close is reported now",
                       waits);
        }
        const bool wasOpen = open_;
        const HRESULT hr = Close();
        // The host learns of every close, also of one whose device reported a failure.
        if (wasOpen && !open_) {
            CProxy_IVarnexEvents(events_).Fire_OnClose();
        }
        return call.Return(hr);
    });
}

// --- Close ---

HRESULT CConnector::Close() {
    return CloseDevice(true);
}

HRESULT CConnector::CloseDevice(bool deliverHeld) {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        return CloseLocked(kDeviceTimeoutMs, deliverHeld);
    });
}

HRESULT CConnector::CloseAtProcessEnd(std::thread::id exitingThread,
                                      std::chrono::steady_clock::time_point end) {
    if (closingThread_.load() == exitingThread) {
        Info("CConnector::Close -- the process ends inside this control's Close: left to it", 1);
        return S_OK;
    }
    // Tried rather than waited for with a time-out: the wait is short and rare, and so every lock
    // of the device lock stays one the thread sanitizer sees.
    std::unique_lock lock(deviceLock_, std::try_to_lock);
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(kDeviceLockRetry);
        lock.try_lock();
    }
    if (!lock.owns_lock()) {
        kControlTrace.write("CConnector::Close -- the process ends while the device is busy: not closed", -1,
                            false, kTimeout, kControlTrace.errorType, kControlTrace.errorLevel);
        return kTimeout;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return CloseLocked(static_cast<int32_t>(std::clamp<int64_t>(left.count(), 0, kDeviceTimeoutMs)), false);
}

HRESULT CConnector::CloseLocked(int32_t deviceTimeoutMs, bool deliverHeld) {
    CTraceCall call(kControlTrace, "CConnector::Close", 3);
    TraceInstanceName(instanceName_);
    if (!open_) {
        return call.Return(S_OK);
    }
    // A handler that Close's stop of listen mode runs may close again: the outer close is still
    // the one under way when the inner one returns.
    const std::thread::id outerClosing = closingThread_.exchange(std::this_thread::get_id());
    // Each step runs whatever the one before it threw (no memory, say): the control ends closed,
    // unregistered and no longer marked as closing, whatever its device's close does.
    ComBoundary([&] {
        Info("CConnector::Close -- Closing Device", 1);
        std::scoped_lock onCloseLock(OnCloseLock());
        onCloseRecord_->Revoke();
        return S_OK;
    });
    // The device must not report a close through the record once the control has let go of it.
    ComBoundary([&] { return device_.SetCallbacks(nullptr, nullptr, nullptr); });
    StopListening(deliverHeld);
    const HRESULT hr = ComBoundary([&] { return device_.Close(deviceTimeoutMs); });
    open_ = false;
    CInstanceRegistry::Instance().Remove(instanceName_, this);
    closingThread_.store(outerClosing);
    return call.Return(hr);
}

// --- listen mode ---

HRESULT CConnector::StartListen() {
    return ComBoundary([&] {
        CTraceCall call(kControlTrace, "CConnector::StartListen", 3);
        TraceInstanceName(instanceName_);
        if (!open_) {
            call.Error("CConnector::StartListen -- Device not open!", kNotOpen);
            return call.Return(kNotOpen);
        }
        std::scoped_lock lock(listenLock_);
        if (listener_.IsStopping()) {
            call.Error("CConnector::StartListen -- Listen mode is being stopped!", kBusy);
            return call.Return(kBusy);
        }
        if (listening_) {
            return call.Return(S_OK);
        }
        // Made before anything changes: a failure here leaves the control as it was.
        ReceiveSettings settings = MakeReceiveSettings(properties_, codePage_, escapeZeroBytes_);
        settings.holdsSenderBack = holdsSenderBack_;
        deliveryLink_ = CInternalConnectorLink::Create();
        deliveryLink_->Attach(*this);
        CListener::Streams streams;
        HRESULT hr = MarshalForDelivery("CConnector::StartListen -- Error when marshalling interface "
                                        "<IInternalConnector> for OnData event!",
                                        streams.data);
        if (SUCCEEDED(hr)) {
            hr = MarshalForDelivery("CConnector::StartListen -- Error when marshalling interface "
                                    "<IInternalConnector> for OnError event!",
                                    streams.error);
        }
        if (SUCCEEDED(hr)) {
            hr = MarshalForDelivery("CConnector::StartListen -- Error when marshalling interface "
                                    "<IInternalConnector> for OnStateChange event!",
                                    streams.state);
        }
        if (FAILED(hr)) {
            // Streams made before the failure are given to no thread: their marshalling is undone.
            for (IStream* stream : {streams.data.Get(), streams.error.Get(), streams.state.Get()}) {
                if (stream != nullptr) {
                    CoReleaseMarshalData(stream);
                }
            }
            EndDeliveryLink();
            return call.Return(hr);
        }
        // On before the threads run: a handler that stops listening while the start still waits for
        // them finds listen mode on and stops it.
        listening_ = true;
        hr = listener_.Start(std::move(streams), std::move(settings));
        if (FAILED(hr)) {
            listening_ = false;
            EndDeliveryLink();
        } else {
            CloseOpenControlsAtExitAfterListen();
        }
        return call.Return(hr);
    });
}

void CConnector::EndDeliveryLink() {
    if (deliveryLink_) {
        deliveryLink_->Revoke();
        deliveryLink_ = nullptr;
    }
}

HRESULT CConnector::MarshalForDelivery(const char* failure, ComPtr<IStream>& stream) {
    const HRESULT hr = CoMarshalInterThreadInterfaceInStream(
        IID_IInternalConnector, static_cast<IInternalConnector*>(deliveryLink_.Get()), &stream);
    if (FAILED(hr)) {
        kControlTrace.write(failure, -1, false, hr, kControlTrace.errorType, kControlTrace.errorLevel);
    }
    return hr;
}

HRESULT CConnector::StopListen() {
    return StopListening(true);
}

HRESULT CConnector::StopListening(bool deliverHeld) {
    return ComBoundary([&] {
        CTraceCall call(kControlTrace, "CConnector::StopListen", 3);
        TraceInstanceName(instanceName_);
        std::scoped_lock lock(listenLock_);
        if (listening_ && !listener_.IsEndingDeliveries()) {
            Info("CConnector::StopListen -- Stop Listen", 1);
            // What reached the machine before the stop reaches the host. From a handler of a
            // delivery nothing more can: the delivering thread waits for this very call.
            if (deliverHeld && deliveryDepth_ == 0 && !listener_.IsStopping()) {
                listener_.DeliverWhatTheDeviceHolds();
            }
            // A handler may have stopped listen mode meanwhile (by a Close, say).
            if (listening_) {
                listening_ = false;
                listener_.Stop(deliveryDepth_ > 0);
                EndDeliveryLink();
            }
        }
        return call.Return(S_OK);
    });
}

// --- event delivery, on the host's thread ---

HRESULT CConnector::DataReceived(BSTR Data) {
    return DataReceivedBatch(1, &Data);
}

HRESULT CConnector::DataReceivedBatch(ULONG count, BSTR* packets) {
    return ComBoundary([&] {
        CDeliveryScope delivery(*this);
        const uint64_t session = listener_.Session();
        for (ULONG i = 0; i < count; ++i) {
            // A handler that stopped listen mode (or closed) ends the delivery of this session's packets.
            if (i > 0 && (!listening_ || listener_.IsEndingDeliveries() || listener_.Session() != session)) {
                break;
            }
            CTraceCall call(kControlTrace, "CConnector::DataReceived", 3);
            CProxy_IVarnexEvents(events_).Fire_OnData(packets[i]);
            if (GetTraceLevel() >= 4) {
                Info(platform::Utf16ToAnsi(ComBstr::CopyOf(packets[i]).View()), 3);
            }
            call.Return(S_OK);
        }
        return S_OK;
    });
}

HRESULT CConnector::OnError(LONG hr) {
    return ComBoundary([&] {
        CDeliveryScope delivery(*this);
        Info("CConnector::OnError <--", 3, hr);
        CProxy_IVarnexEvents(events_).Fire_OnError(hr);
        Info("CConnector::OnError -->", 3);
        return S_OK;
    });
}

HRESULT CConnector::OnStatusChange(VARIANT vStates) {
    return ComBoundary([&] {
        CDeliveryScope delivery(*this);
        CTraceCall call(kControlTrace, "CConnector::OnStatusChange", 3);
        CProxy_IVarnexEvents(events_).Fire_OnStatusChange(vStates);
        return call.Return(S_OK);
    });
}
