/*
 * Helpers shared by the COM tests: registering and creating the test component, pumping inbound
 * calls until an event is set, and reading the kernel thread id. CreateTestTarget can succeed only
 * after the component is registered in the registry of the current process.
 */
#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/PumpingWait.h"
#include "platform/system/SharedLibrary.h"

#include <unistd.h>

namespace com_test {

HRESULT RegisterTestComponent() {
    auto library = platform::SharedLibrary::Open(COM_TEST_COMPONENT);
    if (!library) {
        return E_FAIL;
    }
    auto* registerServer = library->Function<HRESULT()>("DllRegisterServer");
    // A library that fails to open, or that lacks the export, gives E_FAIL. Otherwise the export's
    // own result is returned.
    return registerServer == nullptr ? E_FAIL : registerServer();
}

ComPtr<ITestTarget> CreateTestTarget() {
    ComPtr<ITestTarget> target;
    // The HRESULT is not kept. Callers check the returned pointer instead, as ClassRegistryTest
    // does.
    CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, ITestTarget::kIid,
                     target.ReceiveVoid());
    return target;
}

bool PumpUntil(platform::Event& event) {
    platform::Waitable* objects[] = {&event};
    DWORD index = 0;
    // Far beyond any run of these tests; only a hang reaches it.
    constexpr DWORD kLimitMs = 60000;
    // Only S_OK, meaning the event was set, counts as success. RPC_S_CALLPENDING at the limit
    // returns false.
    return CoWaitForMultipleHandles(0, kLimitMs, objects, &index) == S_OK;
}

ULONG ThisThreadId() {
    return static_cast<ULONG>(gettid());
}

} // namespace com_test
