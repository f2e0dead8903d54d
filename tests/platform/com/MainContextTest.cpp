#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/ComBstr.h"
#include "platform/com/MainContextSource.h"
#include "platform/com/Marshal.h"
#include "platform/sync/WaitResult.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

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

TEST(MainContextSource, NeedsAnApartment) {
    MainContextSource source;
    EXPECT_FALSE(source.IsAttached());
}

} // namespace
