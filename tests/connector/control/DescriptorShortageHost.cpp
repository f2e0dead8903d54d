// A host that creates, opens and starts listening with one control while only a given number of
// file descriptors is left to the process, then waits for a packet. It prints the results as
//     create=<hr> open=<hr> listen=<hr> packets=<count> errors=<hr>,...
// (each HRESULT in hexadecimal, "-" for a step not reached or no error of listen mode) and exits 0; any other
// exit, or a signal, means the host itself failed. Before lowering the limit it runs one control through the
// same steps with the limit as it was, so the libraries are loaded as in a host that already had a
// control, and it restores the limit before it tears the control down and ends.
// Usage: descriptor_shortage_host <free descriptors> <IOType> <Device or Host> [<Service>]
// The connector is created by class id from the registry the environment names.
#include "tests/connector/control/ConnectorEventRecorder.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PumpingWait.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr auto kPacketWait = std::chrono::seconds(5);
constexpr auto kSettleStep = std::chrono::milliseconds(20);
constexpr int kSettledRounds = 5;
constexpr int kMostSettleRounds = 250;

struct Settings {
    LONG ioType;
    std::string device;
    std::string service;
};

HRESULT Invoke(IDispatch& control, DISPID dispid, WORD kind, ComVariant* argument) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{argument, kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      argument != nullptr ? 1u : 0u, kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return control.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, nullptr, nullptr, nullptr);
}

HRESULT PutText(IDispatch& control, DISPID dispid, const std::string& text) {
    ComVariant value = ComVariant::FromBstr(ComBstr(std::u16string(text.begin(), text.end())).Detach());
    return Invoke(control, dispid, DISPATCH_PROPERTYPUT, &value);
}

HRESULT PutLong(IDispatch& control, DISPID dispid, LONG number) {
    ComVariant value = ComVariant::FromLong(number);
    return Invoke(control, dispid, DISPATCH_PROPERTYPUT, &value);
}

std::string Hex(std::optional<HRESULT> hr) {
    if (!hr) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(*hr));
    return text;
}

// One control of the host: created, configured and connected to its sink; opened and listening
// when the steps succeed. Ends listen mode, closes and releases the control when it goes.
class HostedControl {
public:
    std::optional<HRESULT> create, open, listen;

    void Run(const Settings& settings) {
        create = CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  control_.ReceiveVoid());
        if (FAILED(*create)) {
            return;
        }
        IDispatch& control = *control_.Get();
        if (FAILED(PutLong(control, VarnexDispId::IOType, settings.ioType)) ||
            FAILED(PutText(control, VarnexDispId::Device, settings.device)) ||
            FAILED(PutText(control, VarnexDispId::Host, settings.device)) ||
            FAILED(PutText(control, VarnexDispId::Service, settings.service)) ||
            FAILED(PutLong(control, VarnexDispId::UseDelimiter, VARIANT_TRUE)) || !Advise()) {
            std::exit(3);
        }
        open = Invoke(control, VarnexDispId::Open, DISPATCH_METHOD, nullptr);
        if (SUCCEEDED(*open)) {
            listen = Invoke(control, VarnexDispId::StartListen, DISPATCH_METHOD, nullptr);
        }
    }

    // Waits, serving the control's deliveries, until a packet or an error came or the wait is over.
    void WaitForPacket() {
        const auto deadline = std::chrono::steady_clock::now() + kPacketWait;
        while (sink_->Count(VarnexEventDispId::OnData) == 0 &&
               sink_->Count(VarnexEventDispId::OnError) == 0 && std::chrono::steady_clock::now() < deadline) {
            MsgWaitForMultipleObjects({}, 20);
            PumpInboundCalls();
        }
    }

    size_t Packets() const { return sink_->Count(VarnexEventDispId::OnData); }

    // The errors of listen mode, comma-separated, "-" for none.
    std::string Errors() const {
        std::string errors;
        for (const CConnectorEventRecorder::Event& event : sink_->events) {
            if (event.dispid == VarnexEventDispId::OnError) {
                errors += (errors.empty() ? "" : ",") + Hex(event.error);
            }
        }
        return errors.empty() ? "-" : errors;
    }

    ~HostedControl() {
        if (control_) {
            Invoke(*control_.Get(), VarnexDispId::Close, DISPATCH_METHOD, nullptr);
            if (point_) {
                point_->Unadvise(cookie_);
            }
        }
    }

private:
    bool Advise() {
        ComPtr<IConnectionPointContainer> container;
        return SUCCEEDED(control_.QueryInterface(&container)) &&
               SUCCEEDED(container->FindConnectionPoint(DIID__IVarnexEvents, &point_)) &&
               SUCCEEDED(point_->Advise(sink_.Get(), &cookie_));
    }

    ComPtr<IDispatch> control_;
    ComPtr<CConnectorEventRecorder> sink_ = CConnectorEventRecorder::Create();
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

std::set<int> OpenDescriptors() {
    std::set<int> open;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        std::exit(4);
    }
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
            open.insert(std::atoi(entry->d_name));
        }
    }
    closedir(folder);
    return open;
}

// Waits until the descriptors stay as they are for a while: what a control let go of may be
// closed a little later by threads that are still ending.
void WaitUntilDescriptorsSettle() {
    std::set<int> last = OpenDescriptors();
    for (int steady = 0, round = 0; steady < kSettledRounds && round < kMostSettleRounds; ++round) {
        std::this_thread::sleep_for(kSettleStep);
        std::set<int> now = OpenDescriptors();
        steady = now == last ? steady + 1 : 0;
        last = std::move(now);
    }
}

// The descriptor limit under which exactly `free` numbers are left unused.
rlim_t LimitLeaving(int free) {
    const std::set<int> open = OpenDescriptors();
    int limit = 0;
    for (int left = free; left > 0; ++limit) {
        left -= open.count(limit) == 0 ? 1 : 0;
    }
    return static_cast<rlim_t>(limit);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || CoInitialize(nullptr) < 0) {
        return 2;
    }
    const int free = std::atoi(argv[1]);
    const Settings settings{std::atoi(argv[2]), argv[3], argc > 4 ? argv[4] : ""};
    {
        HostedControl first;
        first.Run(settings);
        if (first.listen != S_OK) {
            return 5;
        }
        first.WaitForPacket();
        if (first.Packets() == 0) {
            return 5;
        }
    }

    WaitUntilDescriptorsSettle();
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = LimitLeaving(free);
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
        return 6;
    }
    {
        HostedControl control;
        control.Run(settings);
        if (control.listen == S_OK) {
            control.WaitForPacket();
        }
        // Restored before the teardown: closing must not need descriptors, but the sanitizers'
        // reports at exit do.
        setrlimit(RLIMIT_NOFILE, &saved);
        std::printf("create=%s open=%s listen=%s packets=%zu errors=%s\n", Hex(control.create).c_str(),
                    Hex(control.open).c_str(), Hex(control.listen).c_str(), control.Packets(),
                    control.Errors().c_str());
    }
    CoUninitialize();
    return 0;
}
