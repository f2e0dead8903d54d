#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/ComBstr.h"
#include "platform/com/MainContextSource.h"
#include "platform/com/Marshal.h"
#include "platform/com/PumpingWait.h"
#include "platform/sync/Event.h"
#include "platform/sync/WaitResult.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A GTK program's main thread: its apartment is served by the GLib main loop, also while a nested
// loop runs (a modal dialog opened from a call, here from a posted task).
TEST(MainContextSource, DeliversCallsWhileANestedLoopRuns) {
    ScopedApartment apartment;
    ASSERT_EQ(com_test::RegisterTestComponent(), S_OK);
    auto target = com_test::CreateTestTarget();
    ASSERT_TRUE(target);
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(ITestTarget::kIid, target.Get(), &stream), S_OK);

    GMainContext* context = g_main_context_new();
    MainContextSource source(context);
    ASSERT_TRUE(source.IsAttached());
    GMainLoop* outer = g_main_loop_new(context, FALSE);
    GMainLoop* nested = g_main_loop_new(context, FALSE);
    platform::Event nestedRunning(platform::EventReset::Manual);
    ULONG ranOn = 0;
    ComBstr echoed;

    // Runs on this thread from the fd source: a modal loop inside a delivered call.
    ASSERT_EQ(ApartmentHandle::Current().Post([&] {
        nestedRunning.Set();
        g_main_loop_run(nested);
    }),
              S_OK);
    std::thread worker([&] {
        ScopedApartment workerApartment;
        ComPtr<ITestTarget> proxy;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, ITestTarget::kIid, proxy.ReceiveVoid()), S_OK);
        EXPECT_EQ(nestedRunning.Wait(platform::INFINITE), platform::WAIT_OBJECT_0);
        EXPECT_EQ(proxy->ThreadId(&ranOn), S_OK);
        ComBstr text(u"through the main loop");
        EXPECT_EQ(proxy->Echo(text.Get(), &echoed), S_OK);
        proxy = nullptr;
        g_main_loop_quit(nested);
        g_main_loop_quit(outer);
    });
    g_main_loop_run(outer);
    worker.join();

    EXPECT_EQ(ranOn, com_test::ThisThreadId());
    EXPECT_EQ(echoed.View(), u"through the main loop");
    g_main_loop_unref(nested);
    g_main_loop_unref(outer);
    g_main_context_unref(context);
}

// A thread whose calls keep coming (a host that falls behind its events) still takes input and
// repaints: a due source of the toolkit's input priority, and one of its repaint priority, run
// within a short time while another thread keeps calls queued.
TEST(MainContextSource, CallsThatKeepComingLeaveTurnsForInputAndRepaint) {
    using Clock = std::chrono::steady_clock;
    ScopedApartment apartment;
    GMainContext* context = g_main_context_new();
    {
        MainContextSource source(context);
        const ApartmentHandle host = ApartmentHandle::Current();
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::atomic<int> ran{0};
        // Keeps calls queued: the next is always there when one has run.
        std::atomic<int> queued{0};
        std::thread caller([&] {
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (!stop && Clock::now() < end) {
                if (queued < 8) {
                    ++queued;
                    host.Post([&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        ++ran;
                        --queued;
                    });
                } else {
                    std::this_thread::yield();
                }
            }
            ended = true;
            g_main_context_wakeup(context);
        });
        while (ran < 20) {
            g_main_context_iteration(context, TRUE);
        }
        for (const int priority : {G_PRIORITY_DEFAULT, G_PRIORITY_HIGH_IDLE + 20}) {
            bool dispatched = false;
            GSource* due = g_timeout_source_new(0);
            g_source_set_priority(due, priority);
            g_source_set_callback(
                due,
                [](gpointer flag) {
                    *static_cast<bool*>(flag) = true;
                    return G_SOURCE_REMOVE;
                },
                &dispatched, nullptr);
            const auto start = Clock::now();
            g_source_attach(due, context);
            while (!dispatched && Clock::now() - start < std::chrono::seconds(5)) {
                g_main_context_iteration(context, TRUE);
            }
            EXPECT_TRUE(dispatched) << priority;
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << priority;
            EXPECT_FALSE(ended) << "the calls kept coming meanwhile";
            g_source_unref(due);
        }
        stop = true;
        while (!ended || queued > 0) {
            g_main_context_iteration(context, FALSE);
        }
        caller.join();
    }
    g_main_context_unref(context);
}

// A thread that cannot take more (its host holds too much already) holds its inbound calls: the
// loop leaves them queued, also the one queued behind the call that began the hold, and runs them
// in order once the hold ends; the thread's own pumping still runs them meanwhile.
TEST(MainContextSource, HeldCallsWaitForTheEndOfTheHoldOrTheThreadsOwnPump) {
    for (const bool pumped : {false, true}) {
        SCOPED_TRACE(pumped ? "pumped" : "hold ended");
        ScopedApartment apartment;
        GMainContext* context = g_main_context_new();
        {
            MainContextSource source(context);
            const ApartmentHandle host = ApartmentHandle::Current();
            std::optional<HeldInboundCalls> hold;
            std::vector<int> ran;
            ASSERT_EQ(host.Post([&] {
                ran.push_back(1);
                hold.emplace();
            }),
                      S_OK);
            ASSERT_EQ(host.Post([&] { ran.push_back(2); }), S_OK);
            ASSERT_EQ(host.Post([&] { ran.push_back(3); }), S_OK);
            // The loop runs the first call and then has nothing to do: it does not spin on the
            // held ones.
            int iterations = 0;
            while (iterations < 100 && g_main_context_iteration(context, FALSE)) {
                ++iterations;
            }
            EXPECT_LT(iterations, 100);
            EXPECT_EQ(ran, std::vector<int>{1});
            if (pumped) {
                PumpInboundCalls();
            } else {
                hold.reset();
                while (ran.size() < 3 && g_main_context_iteration(context, TRUE)) {
                }
            }
            EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
        }
        g_main_context_unref(context);
    }
}

TEST(MainContextSource, NeedsAnApartment) {
    MainContextSource source;
    EXPECT_FALSE(source.IsAttached());
}

} // namespace
