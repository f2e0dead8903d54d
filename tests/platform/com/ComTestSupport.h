#pragma once

#include "platform/com/ComInitialize.h"
#include "platform/com/ComObject.h"
#include "platform/sync/Event.h"
#include "tests/platform/com/ScopedApartment.h"
#include "tests/platform/com/component/TestComponent.h"

#include <atomic>

namespace com_test {

// Registers the test component library in this process's registry, as regsvr would (its
// DllRegisterServer), so that it can be created and its interface marshalled.
HRESULT RegisterTestComponent();

// Creates the test component's object in the calling thread's apartment.
ComPtr<ITestTarget> CreateTestTarget();

// Runs this thread's inbound calls until the event is set (a generous limit keeps a broken test
// from hanging: false when it is reached).
bool PumpUntil(platform::Event& event);

// The kernel id of the calling thread, as ITestTarget::ThreadId reports it.
ULONG ThisThreadId();

// Records on which thread the observed object was destroyed.
class CDestroyObserver final : public ComObject<CDestroyObserver, ITestObserver> {
public:
    HRESULT OnDestroyed(ULONG threadId) override {
        destroyedOn = threadId;
        destroyed.Set();
        return S_OK;
    }

    std::atomic<ULONG> destroyedOn{0};
    platform::Event destroyed{platform::EventReset::Manual};
};

} // namespace com_test
