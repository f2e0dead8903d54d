/*
 * Runs a call on its own thread, checks that it blocks, then announces the host's end and returns
 * the call's result once it comes back. If the call has not returned 2 s after the announcement,
 * the whole process exits, because a stuck thread cannot be joined.
 */
#include "tests/connector/io/HostEndingCall.h"

#include "platform/sync/HostEnding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

HRESULT ResultOnceTheHostEnds(const std::function<HRESULT()>& call, const std::function<bool()>& waiting) {
    using namespace std::chrono_literals;
    std::promise<HRESULT> result;
    std::future<HRESULT> returned = result.get_future();
    // The lambda captures by reference; the join below keeps `result` alive until set_value has
    // finished.
    std::thread caller([&] { result.set_value(call()); });
    const auto bound = std::chrono::steady_clock::now() + 10s;
    // Polls every 10 ms, for up to 10 s, until waiting() says the call is under way or the call
    // has already returned.
    while (!waiting() && std::chrono::steady_clock::now() < bound &&
           returned.wait_for(10ms) == std::future_status::timeout) {
    }
    EXPECT_TRUE(waiting()) << "the call was never seen under way";
    // Still no return a second later shows the call really blocks.
    EXPECT_EQ(returned.wait_for(1s), std::future_status::timeout) << "the call did not wait";
    platform::AnnounceHostEnding();
    if (returned.wait_for(2s) != std::future_status::ready) {
        // On the error output, which is what the test of the process that ends here shows of it.
        std::fputs("the call had not returned 2 s after the host's end\n", stderr);
        std::fflush(stdout);
        // _Exit skips destructors, so the still-joinable caller thread is never destroyed.
        std::_Exit(1);
    }
    caller.join();
    return returned.get();
}
