/*
 * Tests cross-thread marshalling of a test component owned by the test thread. The fixture enters
 * an apartment, registers the component and creates the target. Marshal packs the target into a
 * stream, and OnWorker unmarshals it on a second thread with its own apartment while this thread
 * pumps inbound calls until the worker signals. The tests cover where calls run, argument copying,
 * re-entrant callbacks, which thread releases the object, calls into ended apartments,
 * unmarshalling on the same thread, interfaces without a proxy factory, and the global interface
 * table.
 */
#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Marshal.h"
#include "platform/com/PumpingWait.h"
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using com_test::PumpUntil;
using com_test::ThisThreadId;

// The test thread owns the object; workers reach it through proxies.
class MarshalTest : public testing::Test {
protected:
    void SetUp() override {
        // Fails the test at once if the apartment could not be entered, since every later step
        // needs it.
        ASSERT_EQ(apartment_.Result(), S_OK);
        ASSERT_EQ(com_test::RegisterTestComponent(), S_OK);
        target = com_test::CreateTestTarget();
        ASSERT_TRUE(target);
    }

    // An observer the target tells when it is destroyed.
    auto ObserveDestruction() {
        // The observer records an event and the thread the target's destruction ran on; tests pump
        // until that event is set.
        auto observer = com_test::CDestroyObserver::Create();
        ComPtr<ITestLifetime> lifetime;
        EXPECT_EQ(target.QueryInterface(&lifetime), S_OK);
        EXPECT_TRUE(lifetime && lifetime->SetObserver(observer.Get()) == S_OK);
        return observer;
    }

    IStream* Marshal() {
        IStream* stream = nullptr;
        // The returned stream is consumed by CoGetInterfaceAndReleaseStream or freed with
        // CoReleaseMarshalData in the tests.
        EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(ITestTarget::kIid, target.Get(), &stream), S_OK);
        return stream;
    }

    // Runs `work` with a proxy on a worker thread in an apartment of its own, while this thread
    // services the calls it makes.
    void OnWorker(const std::function<void(ITestTarget& proxy)>& work) {
        IStream* stream = Marshal();
        platform::Event finished(platform::EventReset::Manual);
        std::thread worker([&] {
            ScopedApartment apartment;
            ComPtr<ITestTarget> proxy;
            EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
            if (proxy) {
                // Unmarshalled in another apartment, the pointer must differ from the target,
                // because calls go through a proxy.
                EXPECT_NE(proxy.Get(), target.Get()) << "another thread gets a proxy";
                work(*proxy);
            }
            proxy = nullptr;
            finished.Set();
        });
        // This thread must keep servicing calls while it waits, since each proxy call from the
        // worker blocks until the owner runs it.
        EXPECT_TRUE(PumpUntil(finished));
        worker.join();
    }

    ComPtr<ITestTarget> target;

private:
    ScopedApartment apartment_;
};

TEST_F(MarshalTest, CallRunsOnTheOwnerThreadAndReturnsItsResult) {
    const ULONG owner = ThisThreadId();
    ULONG ranOn = 0;
    // Six characters including embedded NULs, so a copy that stops at the first NUL would fail the
    // comparison.
    const std::u16string text(u"a\0b\0\0c", 6);
    ComBstr echoed;
    OnWorker([&](ITestTarget& proxy) {
        EXPECT_EQ(proxy.ThreadId(&ranOn), S_OK);
        ComBstr argument(text);
        EXPECT_EQ(proxy.Echo(argument.Get(), &echoed), S_OK);
    });
    // The call ran on this thread, not on the worker's.
    EXPECT_EQ(ranOn, owner);
    EXPECT_EQ(echoed.View(), text) << "a BSTR with embedded NULs crosses whole, both ways";
}

TEST_F(MarshalTest, VariantArraysCrossAsCopies) {
    ComVariant numbers;
    numbers.vt = VT_ARRAY | VT_I4;
    numbers.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    // Stores 100, 200 and 300 at indexes 0 to 2, so a proxy that copies the array whole lets the
    // sum reach 600.
    for (LONG index = 0; index < 3; ++index) {
        LONG value = (index + 1) * 100;
        SafeArrayPutElement(numbers.parray, &index, &value);
    }
    LONG total = 0;
    OnWorker([&](ITestTarget& proxy) { EXPECT_EQ(proxy.Sum(numbers, &total), S_OK); });
    EXPECT_EQ(total, 600);
}

TEST_F(MarshalTest, BlockedWorkerRunsTheOwnersCallBack) {
    ULONG calleeThread = 0;
    ULONG workerThread = 0;
    OnWorker([&](ITestTarget& proxy) {
        workerThread = ThisThreadId();
        auto local = com_test::CreateTestTarget();
        ASSERT_TRUE(local);
        auto table = GetGlobalInterfaceTable();
        DWORD cookie = 0;
        ASSERT_EQ(table->RegisterInterfaceInGlobal(local.Get(), ITestTarget::kIid, &cookie), S_OK);
        // The owner asks the worker's object (through a proxy) while the worker waits for the owner.
        EXPECT_EQ(proxy.CallBack(cookie, &calleeThread), S_OK);
        EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
    });
    EXPECT_EQ(calleeThread, workerThread);
}

TEST_F(MarshalTest, LastReleaseOfTheProxyReleasesTheObjectOnItsOwnThread) {
    auto observer = ObserveDestruction();

    IStream* stream = Marshal();
    target = nullptr; // from here the marshalled reference alone keeps the object
    std::thread worker([stream] {
        ScopedApartment apartment;
        ComPtr<ITestTarget> proxy;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
        ULONG id = 0;
        EXPECT_EQ(proxy->ThreadId(&id), S_OK);
        // The release is queued to the owner; the worker does not wait for it.
    });
    // The proxy goes when the worker's lambda returns; this thread pumps until the queued release
    // destroys the object, which happens on the owner thread.
    ASSERT_TRUE(PumpUntil(observer->destroyed));
    worker.join();
    EXPECT_EQ(observer->destroyedOn, ThisThreadId());
}

TEST_F(MarshalTest, StreamReleasedUnusedReleasesTheObject) {
    auto observer = ObserveDestruction();
    IStream* stream = Marshal();
    target = nullptr;
    EXPECT_FALSE(observer->destroyed.IsSet()) << "the stream holds the object";
    // Releasing an unconsumed stream from another thread frees the marshalled reference; the
    // destruction still runs here once this thread pumps.
    std::thread([stream] { stream->Release(); }).join();
    ASSERT_TRUE(PumpUntil(observer->destroyed));
    EXPECT_EQ(observer->destroyedOn, ThisThreadId());
}

TEST_F(MarshalTest, CallIntoAnEndedApartmentFailsAtOnce) {
    IStream* stream = nullptr;
    std::thread owner([&stream] {
        ScopedApartment apartment;
        auto object = com_test::CreateTestTarget();
        EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(ITestTarget::kIid, object.Get(), &stream), S_OK);
    });
    // The owner thread and its apartment are gone before unmarshalling; the unmarshal still
    // succeeds, but the first call fails at once instead of waiting.
    owner.join();

    ComPtr<ITestTarget> proxy;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
    ULONG id = 0;
    EXPECT_EQ(proxy->ThreadId(&id), RPC_E_DISCONNECTED);
}

TEST_F(MarshalTest, CallQueuedWhenTheApartmentEndsFails) {
    IStream* stream = nullptr;
    platform::Event marshalled(platform::EventReset::Manual);
    platform::Event callQueued(platform::EventReset::Manual);
    std::thread owner([&] {
        ScopedApartment apartment;
        auto object = com_test::CreateTestTarget();
        EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(ITestTarget::kIid, object.Get(), &stream), S_OK);
        marshalled.Set();
        // Waits until the call has arrived, then ends without running it.
        EXPECT_EQ(MsgWaitForMultipleObjects({}, platform::INFINITE), platform::WAIT_OBJECT_0);
        // Set only after the wait returns, so the check after join confirms that the call reached
        // the owner before its apartment ended.
        callQueued.Set();
    });
    ASSERT_EQ(marshalled.Wait(platform::INFINITE), platform::WAIT_OBJECT_0);
    ComPtr<ITestTarget> proxy;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
    ULONG id = 0;
    // The call is pending when the owner's apartment ends, and it fails with RPC_E_DISCONNECTED
    // instead of hanging.
    EXPECT_EQ(proxy->ThreadId(&id), RPC_E_DISCONNECTED);
    owner.join();
    EXPECT_TRUE(callQueued.IsSet());
}

TEST_F(MarshalTest, UnmarshalledOnTheOwnerThreadGivesTheObjectItself) {
    ComPtr<ITestTarget> same;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(Marshal(), ITestTarget::kIid, same.ReceiveVoid()), S_OK);
    // Unmarshalling in the owning apartment yields the target itself, not a proxy.
    EXPECT_EQ(same.Get(), target.Get());

    IStream* abandoned = Marshal();
    // Freeing the marshal data releases the packet, and a second attempt finds nothing; the stream
    // object still needs its own Release.
    EXPECT_EQ(CoReleaseMarshalData(abandoned), S_OK);
    EXPECT_EQ(CoReleaseMarshalData(abandoned), E_INVALIDARG) << "the packet is gone";
    abandoned->Release();
}

TEST_F(MarshalTest, InterfaceWithoutProxyFactoryIsNotMarshalled) {
    ComPtr<ITestLifetime> lifetime;
    ASSERT_EQ(target.QueryInterface(&lifetime), S_OK);
    // Starts non-null so the check below shows that the failing call clears the out pointer.
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(ITestLifetime::kIid, lifetime.Get(), &stream),
              REGDB_E_IIDNOTREG);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(MarshalTest, GlobalInterfaceTableGivesTheObjectAtHomeAndProxiesElsewhere) {
    ComPtr<IGlobalInterfaceTable> table;
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGlobalInterfaceTable, table.ReceiveVoid()),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(table->RegisterInterfaceInGlobal(target.Get(), ITestTarget::kIid, &cookie), S_OK);
    ComPtr<ITestTarget> same;
    // Inside the apartment that registered it, the table returns the object itself; the worker
    // below gets a proxy whose call runs here.
    ASSERT_EQ(table->GetInterfaceFromGlobal(cookie, ITestTarget::kIid, same.ReceiveVoid()), S_OK);
    EXPECT_EQ(same.Get(), target.Get());

    ULONG ranOn = 0;
    platform::Event finished(platform::EventReset::Manual);
    std::thread worker([&] {
        ScopedApartment apartment;
        ComPtr<ITestTarget> proxy;
        EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
        if (proxy) {
            EXPECT_NE(proxy.Get(), target.Get());
            EXPECT_EQ(proxy->ThreadId(&ranOn), S_OK);
        }
        proxy = nullptr;
        finished.Set();
    });
    ASSERT_TRUE(PumpUntil(finished));
    worker.join();
    EXPECT_EQ(ranOn, ThisThreadId());

    ASSERT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
    // Once revoked, the cookie is invalid both for lookup and for a second revoke.
    EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, ITestTarget::kIid, same.ReceiveVoid()), E_INVALIDARG);
    EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

} // namespace
