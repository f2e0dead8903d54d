#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/ComBstr.h"
#include "platform/com/IdleWorkTurns.h"
#include "platform/com/MainContextSource.h"
#include "platform/com/Marshal.h"
#include "platform/com/PumpingWait.h"
#include "platform/sync/Event.h"
#include "platform/sync/WaitResult.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// Another thread that keeps this thread's calls queued: the next is always there when one has run,
// each taking 2 ms, until the object goes (or 10 s have passed).
class SteadyCalls {
public:
    explicit SteadyCalls(GMainContext* context)
        : host_(ApartmentHandle::Current()), context_(context), caller_([this] { Run(); }) {}
    // Runs the calls left queued.
    ~SteadyCalls() {
        stop_ = true;
        while (!ended_ || queued_ > 0) {
            g_main_context_iteration(context_, FALSE);
        }
        caller_.join();
    }
    SteadyCalls(const SteadyCalls&) = delete;
    SteadyCalls& operator=(const SteadyCalls&) = delete;

    int Ran() const { return ran_; }
    bool Ended() const { return ended_; }

private:
    void Run() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            if (queued_ < 8) {
                ++queued_;
                host_.Post([this] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    ++ran_;
                    --queued_;
                });
            } else {
                std::this_thread::yield();
            }
        }
        ended_ = true;
        g_main_context_wakeup(context_);
    }

    const ApartmentHandle host_;
    GMainContext* const context_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> ran_{0};
    std::atomic<int> queued_{0};
    std::thread caller_;
};

// A thread whose calls keep coming (a host that falls behind its events) still takes input and
// repaints: a due source of the toolkit's input priority, and one of its repaint priority, run
// within a short time while another thread keeps calls queued.
TEST(MainContextSource, CallsThatKeepComingLeaveTurnsForInputAndRepaint) {
    using Clock = std::chrono::steady_clock;
    ScopedApartment apartment;
    GMainContext* context = g_main_context_new();
    {
        MainContextSource source(context);
        SteadyCalls calls(context);
        while (calls.Ran() < 20) {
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
            EXPECT_FALSE(calls.Ended()) << "the calls kept coming meanwhile";
            g_source_unref(due);
        }
    }
    g_main_context_unref(context);
}

// The toolkit's idle work (its deferred calls, the update of its menus and tool bars) while calls
// keep coming and each leaves work for the loop's next turn, as the scripts' work-off in slices does:
// the idle work, always ready here as when it asks for more, gets a turn again and again, and each
// only once it has waited its bound, the calls and the work going ahead of it otherwise.
TEST(MainContextSource, WorkThatKeepsComingLeavesTheIdleWorkItsTurns) {
    using Clock = std::chrono::steady_clock;
    ScopedApartment apartment;
    GMainContext* context = g_main_context_new();
    {
        MainContextSource source(context);
        struct Slices {
            GMainContext* context;
            int ran = 0;
            void ContinueLater() {
                GSource* next = g_idle_source_new();
                g_source_set_priority(next, idle_work_turns::PriorityNow(context));
                g_source_set_callback(
                    next,
                    [](gpointer data) -> gboolean {
                        auto* slices = static_cast<Slices*>(data);
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        ++slices->ran;
                        slices->ContinueLater();
                        return G_SOURCE_REMOVE;
                    },
                    this, nullptr);
                g_source_attach(next, context);
                g_source_unref(next);
            }
        } slices{context};
        std::vector<Clock::time_point> idleTurns;
        GSource* idle = g_idle_source_new();
        g_source_set_priority(idle, G_PRIORITY_LOW);
        g_source_set_callback(
            idle,
            [](gpointer turns) -> gboolean {
                static_cast<std::vector<Clock::time_point>*>(turns)->push_back(Clock::now());
                return G_SOURCE_CONTINUE;
            },
            &idleTurns, nullptr);
        {
            SteadyCalls calls(context);
            slices.ContinueLater();
            const auto start = Clock::now();
            g_source_attach(idle, context);
            while (Clock::now() - start < std::chrono::milliseconds(1500)) {
                g_main_context_iteration(context, TRUE);
            }
            const auto end = Clock::now();
            EXPECT_FALSE(calls.Ended()) << "the calls kept coming meanwhile";
            EXPECT_GT(calls.Ran(), 20);
            EXPECT_GT(slices.ran, 20);

            EXPECT_FALSE(idleTurns.empty()) << "the idle work never had a turn";
            auto longestWait = end - start;
            if (!idleTurns.empty()) {
                longestWait = std::max(idleTurns.front() - start, end - idleTurns.back());
                for (size_t i = 1; i < idleTurns.size(); ++i) {
                    longestWait = std::max(longestWait, idleTurns[i] - idleTurns[i - 1]);
                }
            }
            EXPECT_LT(longestWait, std::chrono::seconds(2));
            // Each turn only once it had waited its bound (the first wait may have begun before
            // `start`): the work went ahead of it otherwise.
            EXPECT_LE(idleTurns.size(),
                      static_cast<size_t>((end - start) / idle_work_turns::kLongestWait) + 2)
                << "the work did not go ahead of the idle work again";
        }
        g_source_destroy(idle);
        g_source_unref(idle);
        g_source_destroy(g_main_context_find_source_by_user_data(context, &slices));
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
