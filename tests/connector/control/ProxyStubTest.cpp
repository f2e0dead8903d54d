/*
 * Checks that calls on IInternalConnector cross apartments through the registered proxy/stub. A
 * recorder living in the test thread's apartment is marshalled to a second thread, which calls
 * every method through the proxy. The test then checks that each call ran on the test thread and
 * that all arguments and results arrive whole: text with an embedded zero, a batch, an error code,
 * a status array and an S_FALSE result. The test thread waits with a message-pumping wait, since
 * the calls can only be served on it while it waits.
 */
#include "tests/platform/com/ScopedApartment.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/IInternalConnector.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Marshal.h"
#include "platform/com/PumpingWait.h"
#include "platform/com/SafeArray.h"
#include "platform/sync/Event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;

// Stands in for the control on the host's thread: records what the delivery side calls and on
// which thread, so that the proxy's copying and thread hop can be checked.
class InternalConnectorRecorder final : public ComObject<InternalConnectorRecorder, IInternalConnector> {
public:
    // Copies the packet at once, as an input argument belongs to the caller only for the call's
    // duration.
    HRESULT DataReceived(BSTR Data) override {
        Record();
        packet = ComBstr::CopyOf(Data).View();
        return S_OK;
    }
    HRESULT DataReceivedBatch(ULONG count, BSTR* packets) override {
        Record();
        for (ULONG i = 0; i < count; ++i) {
            batch.emplace_back(ComBstr::CopyOf(packets[i]).View());
        }
        return S_OK;
    }
    HRESULT OnClose() override {
        Record();
        closed = true;
        return S_FALSE;
    }
    HRESULT OnError(LONG hr) override {
        Record();
        error = hr;
        return S_OK;
    }
    // Only a VT_I4 array is accepted. If the upper bound cannot be read, upper stays -1 and no
    // state is taken; otherwise elements are read from index 0 up.
    HRESULT OnStatusChange(VARIANT vStates) override {
        Record();
        if (vStates.vt != (VT_ARRAY | VT_I4)) {
            return E_INVALIDARG;
        }
        LONG upper = -1;
        SafeArrayGetUBound(vStates.parray, 1, &upper);
        for (LONG index = 0; index <= upper; ++index) {
            LONG state = 0;
            SafeArrayGetElement(vStates.parray, &index, &state);
            states.push_back(state);
        }
        return S_OK;
    }

    // One thread id per call, in call order.
    std::vector<pid_t> threads;
    std::u16string packet;
    std::vector<std::u16string> batch;
    bool closed = false;
    LONG error = 0;
    std::vector<LONG> states;

private:
    void Record() { threads.push_back(gettid()); }
};

// Builds a zero-based VT_I4 vector holding the states in order.
ComVariant StateArray(std::initializer_list<LONG> states) {
    ComVariant array;
    array.vt = VT_ARRAY | VT_I4;
    array.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(states.size()));
    LONG index = 0;
    for (LONG state : states) {
        SafeArrayPutElement(array.parray, &index, &state);
        ++index;
    }
    return array;
}

TEST(ProxyStubTest, DeliveryCallsRunOnTheHostThreadWithTheirArgumentsWhole) {
    ScopedTempDir folder;
    // Points the registry at a temporary folder so the registration below lands in a registry of
    // the test's own.
    ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};
    // Registration writes the proxy/stub entry for IInternalConnector that the marshalling needs;
    // its output is discarded and only the exit status is checked.
    const std::string command = std::string(REGSVR_COMMAND) + " " + VARNEX_LIBRARY + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ScopedApartment host;
    ASSERT_EQ(host.Result(), S_OK);
    ComPtr<InternalConnectorRecorder> recorder = InternalConnectorRecorder::Create();
    ComPtr<IStream> stream;
    // Marshals the recorder for a single unmarshal on another thread.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IInternalConnector, recorder.Get(), &stream), S_OK);

    // Five units: A, a zero, a backslash, B and a non-ASCII letter; the explicit length keeps the
    // zero in the string.
    const std::u16string packet(u"A\0\\B\u00e4", 5);
    std::vector<HRESULT> results;
    platform::Event done(platform::EventReset::Manual);
    std::thread delivery([&] {
        ScopedApartment own;
        ComPtr<IInternalConnector> proxy;
        // Unmarshalling also releases the stream, so it is detached from the ComPtr first.
        HRESULT hr =
            CoGetInterfaceAndReleaseStream(stream.Detach(), IID_IInternalConnector, proxy.ReceiveVoid());
        results.push_back(hr);
        if (SUCCEEDED(hr)) {
            ComBstr data(packet);
            results.push_back(proxy->DataReceived(data.Get()));
            ComBstr second(u"second");
            BSTR batch[] = {data.Get(), second.Get()};
            results.push_back(proxy->DataReceivedBatch(2, batch));
            results.push_back(proxy->OnError(static_cast<LONG>(0x80070005)));
            results.push_back(proxy->OnStatusChange(StateArray({1007, 2005})));
            // OnClose's S_FALSE must come back unchanged through the proxy.
            results.push_back(proxy->OnClose());
        }
        // Releases the proxy before signalling, while the test thread still pumps, so the release
        // can be served.
        proxy = nullptr;
        done.Set();
    });
    platform::Waitable* objects[] = {&done};
    DWORD index = 0;
    // The 30000 ms limit bounds the wait; join then collects the thread either way.
    const HRESULT waited = CoWaitForMultipleHandles(0, 30000, objects, &index);
    delivery.join();

    ASSERT_EQ(waited, S_OK);
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, S_OK, S_OK, S_OK, S_FALSE}));
    // Five recorded calls, all on this thread and none on the delivery thread.
    EXPECT_EQ(recorder->threads, std::vector<pid_t>(5, gettid()));
    EXPECT_EQ(recorder->packet, packet);
    EXPECT_EQ(recorder->batch, (std::vector<std::u16string>{packet, u"second"}));
    EXPECT_EQ(recorder->error, static_cast<LONG>(0x80070005));
    EXPECT_EQ(recorder->states, (std::vector<LONG>{1007, 2005}));
    EXPECT_TRUE(recorder->closed);
}

} // namespace
