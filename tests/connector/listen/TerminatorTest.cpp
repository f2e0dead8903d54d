#include "connector/listen/Terminator.h"
#include "connector/listen/BasicThread.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/OutgoingCall.h"
#include "platform/com/PumpingWait.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Wait.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// CoInitialize for the test thread, which plays the host.
class HostApartment {
public:
    HostApartment() { EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    ~HostApartment() { CoUninitialize(); }
    HostApartment(const HostApartment&) = delete;
    HostApartment& operator=(const HostApartment&) = delete;
};

// A worker whose Command runs `step` once per loop; by default it waits for the terminate event.
class CTestWorker final : public CBasicThread {
public:
    explicit CTestWorker(CTerminator& terminator, std::function<void(CTestWorker&)> step = {})
        : CBasicThread(terminator), step_(std::move(step)) {}
    ~CTestWorker() override { WaitForEnd(); }

    CTerminator& Stopper() const { return Terminator(); }

    std::atomic<int> starts{0};
    std::atomic<int> commands{0};
    std::atomic<int> ends{0};

protected:
    HRESULT PreCommand() override {
        ++starts;
        return S_OK;
    }
    void Command() override {
        ++commands;
        if (step_) {
            step_(*this);
        } else {
            Terminator().TerminateEvent().Wait(platform::INFINITE);
        }
    }
    void PostCommand() override { ++ends; }

private:
    std::function<void(CTestWorker&)> step_;
};

class Terminator : public TraceLogFixture {
protected:
    static bool Logged(const std::string& fragment) {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
};

TEST_F(Terminator, StopWithoutThreadsLeavesTheTerminatorIdle) {
    CTerminator terminator;
    terminator.TerminateAll();
    EXPECT_FALSE(terminator.IsTerminating());
    EXPECT_FALSE(terminator.TerminateEvent().IsSet());
}

TEST_F(Terminator, StopEndsEveryWorkerAndTheSameObjectsStartAgain) {
    CTerminator terminator;
    CTestWorker first(terminator);
    CTestWorker second(terminator);
    for (int session = 1; session <= 2; ++session) {
        ASSERT_EQ(first.StartThread(), S_OK);
        ASSERT_EQ(second.StartThread(), S_OK);
        ASSERT_EQ(first.WaitUntilStarted(10000), S_OK);
        terminator.TerminateAll();
        EXPECT_EQ(platform::WaitForSingleObject(*first.ThreadEnd(), 0), platform::WAIT_OBJECT_0);
        EXPECT_EQ(platform::WaitForSingleObject(*second.ThreadEnd(), 0), platform::WAIT_OBJECT_0);
        EXPECT_EQ(first.ends.load(), session);
        EXPECT_EQ(second.ends.load(), session);
        EXPECT_FALSE(terminator.IsTerminating());
    }
}

// The host's stop waits for the delivery mutex while a worker holds it and waits for the host: the
// host must run the worker's call meanwhile instead of waiting out the lock's time-out.
TEST_F(Terminator, StopRunsTheCallOfAWorkerThatHoldsTheDeliveryMutex) {
    HostApartment host;
    SetTraceLevel(1);
    std::shared_ptr<Apartment> hostApartment = CurrentThreadApartment();
    std::atomic<bool> inDelivery{false};
    std::atomic<std::thread::id> ranOn{};
    CTerminator terminator;
    CTestWorker worker(terminator, [&](CTestWorker& self) {
        if (self.Stopper().EnterDelivery(self)) {
            inDelivery = true;
            CallInApartment(*hostApartment, [&ranOn] {
                ranOn = std::this_thread::get_id();
                return S_OK;
            });
            self.Stopper().LeaveDelivery();
        }
        self.Stopper().TerminateEvent().Wait(platform::INFINITE);
    });
    ASSERT_EQ(worker.StartThread(), S_OK);
    while (!inDelivery) {
        std::this_thread::yield();
    }
    terminator.TerminateAll();
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
    EXPECT_EQ(worker.ends.load(), 1);
    EXPECT_FALSE(Logged("WAIT_TIMEOUT")) << "no wait ran out of time";
}

// A handler of a delivery stops listening: the delivering thread waits for the handler, so the stop
// neither takes the delivery mutex nor waits for that thread, which ends when the handler returns.
TEST_F(Terminator, StopFromInsideADeliveryDoesNotWaitForTheDeliveringThread) {
    HostApartment host;
    SetTraceLevel(1);
    std::shared_ptr<Apartment> hostApartment = CurrentThreadApartment();
    CTerminator terminator;
    std::atomic<bool> handled{false};
    std::atomic<int> deliveries{0};
    CTestWorker deliverer(terminator, [&](CTestWorker& self) {
        if (self.Stopper().EnterDelivery(self)) {
            if (self.MayIContinue()) {
                ++deliveries;
                CallInApartment(*hostApartment, [&] {
                    terminator.TerminateAll(true);
                    handled = true;
                    return S_OK;
                });
            }
            self.Stopper().LeaveDelivery();
        }
    });
    CTestWorker other(terminator);
    ASSERT_EQ(other.StartThread(), S_OK);
    ASSERT_EQ(deliverer.StartThread(), S_OK);
    while (!handled) {
        PumpInboundCalls();
    }
    deliverer.WaitForEnd();
    EXPECT_EQ(deliveries.load(), 1) << "nothing is delivered after the stop";
    EXPECT_EQ(other.ends.load(), 1);
    EXPECT_FALSE(Logged("WAIT_TIMEOUT")) << "no wait ran out of time";
}

// A worker that ignores the stop is given up after its time-out; it never runs on into the next
// session, and its object cannot be started again until it has ended.
TEST_F(Terminator, GivenUpWorkerStaysOutOfTheNextSession) {
    platform::Event entered(platform::EventReset::Manual);
    platform::Event release(platform::EventReset::Manual);
    CTerminator terminator;
    CTestWorker stuck(terminator, [&](CTestWorker&) {
        entered.Set();
        release.Wait(platform::INFINITE);
    });
    ASSERT_EQ(stuck.StartThread(), S_OK);
    ASSERT_EQ(entered.Wait(platform::INFINITE), platform::WAIT_OBJECT_0);
    terminator.TerminateAll();
    EXPECT_FALSE(terminator.IsTerminating());
    EXPECT_EQ(stuck.StartThread(), platform::HRESULT_FROM_WIN32(platform::ERROR_BUSY));
    const int commands = stuck.commands.load();
    release.Set();
    stuck.WaitForEnd();
    EXPECT_EQ(stuck.commands.load(), commands) << "no Command after the stop";
    EXPECT_EQ(stuck.ends.load(), 1);
}

} // namespace
