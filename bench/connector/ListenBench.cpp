// Listen mode's event path as a host sees it: a packet pushed onto the data queue travels to the
// event thread, through the marshalled IInternalConnector proxy to the host's thread, and out of
// the control's connection point into the host's sink, while the host pumps its apartment.
// Throughput in events per second, and the latency from Push to the sink (median and p99).
#include "bench/connector/CountingSink.h"
#include "bench/support/RegisteredComponent.h"
#include "connector/control/Connector.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/PumpingWait.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The bench reaches the control's listen queues as the receive thread does.
class CConnectorOperationsTestAccess {
public:
    static CListener& Listener(CConnector& control) { return control.listener_; }
};

namespace {

using bench_support::CCountingSink;
using Clock = CCountingSink::Clock;

// An open, listening control on an idle file, with a counting sink; the calling thread is the host.
class ListeningControl {
public:
    explicit ListeningControl(const std::filesystem::path& idleFile) {
        control_ = CConnector::Create();
        sink_ = CCountingSink::Create();
        ComPtr<IConnectionPoint> point;
        control_->FindConnectionPoint(DIID__IVarnexEvents, &point);
        DWORD cookie = 0;
        point->Advise(sink_.Get(), &cookie);
        const std::string path = idleFile.string();
        const ComBstr device(std::u16string(path.begin(), path.end()));
        control_->put_IOType(eFILE);
        control_->put_Device(device.Get());
        ready_ = SUCCEEDED(control_->Open()) && SUCCEEDED(control_->StartListen());
    }
    ~ListeningControl() { control_->Close(); }

    bool Ready() const { return ready_; }
    CPacketQueue& DataQueue() { return CConnectorOperationsTestAccess::Listener(*control_).DataQueue(); }
    CCountingSink& Sink() { return *sink_; }

    // Pumps until the sink has seen `count` events in all.
    void PumpUntilReceived(size_t count) {
        while (sink_->received < count) {
            MsgWaitForMultipleObjects({}, platform::INFINITE);
            PumpInboundCalls();
        }
    }

private:
    ComPtr<CConnector> control_;
    ComPtr<CCountingSink> sink_;
    bool ready_ = false;
};

std::filesystem::path g_idleFile;

ComBstr Packet() {
    return ComBstr(u"The quick brown fox jumps over the lazy dog.\r\n");
}

void EventsPerSecond(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        ListeningControl control(g_idleFile);
        if (!control.Ready()) {
            state.SkipWithError("the control did not start listening");
        }
        const auto batch = static_cast<size_t>(state.range(0));
        for (auto _ : state) {
            const size_t target = control.Sink().received + batch;
            for (size_t item = 0; item < batch; ++item) {
                control.DataQueue().Push(Packet());
            }
            control.PumpUntilReceived(target);
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * batch));
    }
    CoUninitialize();
}

void PushToSinkLatency(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        ListeningControl control(g_idleFile);
        if (!control.Ready()) {
            state.SkipWithError("the control did not start listening");
        }
        std::vector<double> latencies;
        for (auto _ : state) {
            const size_t target = control.Sink().received + 1;
            const auto pushed = Clock::now();
            control.DataQueue().Push(Packet());
            control.PumpUntilReceived(target);
            latencies.push_back(
                std::chrono::duration<double, std::micro>(control.Sink().lastArrival - pushed).count());
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["median_us"] = latencies[latencies.size() / 2];
            state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        }
    }
    CoUninitialize();
}

BENCHMARK(EventsPerSecond)->Arg(1)->Arg(100)->UseRealTime();
BENCHMARK(PushToSinkLatency)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench_support::RunWithRegisteredComponent(argc, argv, VARNEX_LIBRARY, [](const auto& folder) {
        g_idleFile = folder / "idle.bin";
        std::ofstream{g_idleFile};
    });
}
