// Cross-apartment calls (a worker calling an object owned by another thread, echoing a 64-byte BSTR)
// against direct calls, and fire-and-forget posts to another thread's apartment.
#include "bench/support/RegisteredComponent.h"
#include "tests/platform/com/component/TestComponent.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Marshal.h"
#include "platform/com/PumpingWait.h"
#include "platform/sync/Event.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A thread with an apartment that owns one target object and services calls until stopped.
class OwnerThread {
public:
    // The constructor blocks until Run has set ready_, so the apartment and the stream are filled
    // in before it returns. ready_ is also set when creation failed, and the stream then stays
    // null.
    OwnerThread() {
        thread_ = std::thread([this] { Run(); });
        ready_.Wait(platform::INFINITE);
    }
    // Setting stop_ ends Run's wait. Run then releases the target and uninitializes before the
    // join returns.
    ~OwnerThread() {
        stop_.Set();
        thread_.join();
    }

    // Callers hand it to CoGetInterfaceAndReleaseStream, which releases the stream, so it can be
    // taken once.
    IStream* TakeStream() { return stream_; }
    const ApartmentHandle& Apartment() const { return apartment_; }

private:
    void Run() {
        CoInitialize(nullptr);
        apartment_ = ApartmentHandle::Current();
        {
            ComPtr<ITestTarget> target;
            CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, ITestTarget::kIid,
                             target.ReceiveVoid());
            if (target) {
                CoMarshalInterThreadInterfaceInStream(ITestTarget::kIid, target.Get(), &stream_);
            }
            ready_.Set();
            platform::Waitable* objects[] = {&stop_};
            DWORD index = 0;
            // This wait pumps the apartment, so marshalled calls and posts from other threads run
            // here until stop_ is set.
            CoWaitForMultipleHandles(0, platform::INFINITE, objects, &index);
        }
        CoUninitialize();
    }

    std::thread thread_;
    platform::Event ready_{platform::EventReset::Manual};
    platform::Event stop_{platform::EventReset::Manual};
    IStream* stream_ = nullptr;
    ApartmentHandle apartment_;
};

ComBstr Text64() {
    return ComBstr(std::u16string(32, u'x'));
} // 32 UTF-16 units: 64 bytes

// This is the baseline: the object lives in the calling apartment, so Echo is a plain virtual
// call.
void DirectCall(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        ComPtr<ITestTarget> target;
        CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, ITestTarget::kIid,
                         target.ReceiveVoid());
        ComBstr text = Text64();
        ComBstr copy;
        for (auto _ : state) {
            benchmark::DoNotOptimize(target->Echo(text.Get(), &copy));
        }
        state.SetItemsProcessed(state.iterations());
    }
    CoUninitialize();
}

// The proxy lives in the bench thread's apartment. Each Echo goes to the owner thread and waits
// for its reply. A failed unmarshal, such as from a null stream, skips the run.
void MarshalledCall(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        OwnerThread owner;
        ComPtr<ITestTarget> proxy;
        if (FAILED(
                CoGetInterfaceAndReleaseStream(owner.TakeStream(), ITestTarget::kIid, proxy.ReceiveVoid()))) {
            state.SkipWithError("no proxy");
        } else {
            ComBstr text = Text64();
            ComBstr copy;
            for (auto _ : state) {
                benchmark::DoNotOptimize(proxy->Echo(text.Get(), &copy));
            }
            state.SetItemsProcessed(state.iterations());
        }
    }
    CoUninitialize();
}

void FireAndForgetPost(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        OwnerThread owner;
        ComPtr<IUnknown> unused;
        // The stream is unmarshalled only so it is consumed and released. The interface itself is
        // not used.
        CoGetInterfaceAndReleaseStream(owner.TakeStream(), IID_IUnknown, unused.ReceiveVoid());
        uint64_t ran = 0; // touched on the owner thread only
        for (auto _ : state) {
            owner.Apartment().Post([&ran] { ++ran; });
        }
        // Counted once the owner has run them all, so the rate is what the owner keeps up with.
        platform::Event drained(platform::EventReset::Manual);
        owner.Apartment().Post([&drained] { drained.Set(); });
        drained.Wait(platform::INFINITE);
        state.SetItemsProcessed(state.iterations());
    }
    CoUninitialize();
}

BENCHMARK(DirectCall);
// The work happens on the owner thread, so CPU time of the bench thread alone would understate it.
BENCHMARK(MarshalledCall)->UseRealTime();
BENCHMARK(FireAndForgetPost)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench_support::RunWithRegisteredComponent(argc, argv, BENCH_COMPONENT);
}
