#include "platform/sync/ServicedWaits.h"
#include "platform/files/UniqueFd.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A pipe whose read end never becomes readable while the test keeps the write end silent.
class SilentPipe {
public:
    SilentPipe() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read_.Reset(ends[0]);
            write_.Reset(ends[1]);
        }
    }
    int ReadEnd() const { return read_.Get(); }

private:
    UniqueFd read_;
    UniqueFd write_;
};

// The two waits that the host's thread makes in its long calls: for a socket, and a pause.
struct WaitKind {
    const char* what;
    std::function<void(const Deadline&)> wait;
};

std::vector<WaitKind> WaitKinds(const SilentPipe& pipe) {
    return {
        {"AwaitFd",
         [&pipe](const Deadline& deadline) {
             EXPECT_EQ(AwaitFd(pipe.ReadEnd(), POLLIN, deadline), FdWait::TimeUp);
         }},
        {"AwaitDeadline", [](const Deadline& deadline) { AwaitDeadline(deadline); }},
    };
}

// A minute's wait that ends with the host runs the service between its slices, and ends right after
// the service gave it up; so does every later one while the object lives, with no further service.
TEST(ServicedWaits, TheServiceRunsBetweenTheSlicesUntilItGivesTheWaitsUp) {
    const SilentPipe pipe;
    ASSERT_GE(pipe.ReadEnd(), 0);
    for (const WaitKind& kind : WaitKinds(pipe)) {
        SCOPED_TRACE(kind.what);
        int services = 0;
        ServicedWaits* self = nullptr;
        ServicedWaits waits([&] {
            if (++services == 5) {
                self->GiveUp();
            }
        });
        self = &waits;
        EXPECT_TRUE(AreWaitsServiced());

        const auto start = Clock::now();
        kind.wait(Deadline::EndingWithHost(60'000));
        EXPECT_LT(Clock::now() - start, 30s);
        EXPECT_EQ(services, 5);
        EXPECT_TRUE(waits.IsGivenUp());

        kind.wait(Deadline::EndingWithHost(-1));
        EXPECT_EQ(services, 5);
    }
}

// What the object changes is the waits that end with the host on its own thread while it lives: a
// wait with a plain time-out, a wait on another thread, a wait the service makes itself and a wait
// once the object has gone all last their time and run no service, although the object gave up.
TEST(ServicedWaits, OtherWaitsLastTheirTimeAndRunNoService) {
    const SilentPipe pipe;
    ASSERT_GE(pipe.ReadEnd(), 0);
    constexpr int32_t kTimeMs = 150;
    for (const WaitKind& kind : WaitKinds(pipe)) {
        SCOPED_TRACE(kind.what);
        const auto lastsItsTime = [&](const char* which, const Deadline& deadline) {
            SCOPED_TRACE(which);
            const auto start = Clock::now();
            kind.wait(deadline);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kTimeMs));
        };
        int services = 0;
        bool servicedInside = true;
        {
            ServicedWaits* self = nullptr;
            ServicedWaits waits([&] {
                ++services;
                self->GiveUp();
                servicedInside = AreWaitsServiced();
                lastsItsTime("made by the service", Deadline::EndingWithHost(kTimeMs));
            });
            self = &waits;
            kind.wait(Deadline::EndingWithHost(-1));
            ASSERT_EQ(services, 1);
            EXPECT_FALSE(servicedInside);

            lastsItsTime("a plain time-out", Deadline(kTimeMs));
            std::thread([&] { lastsItsTime("on another thread", Deadline::EndingWithHost(kTimeMs)); }).join();
            EXPECT_EQ(services, 1);
        }
        EXPECT_FALSE(AreWaitsServiced());
        lastsItsTime("once the object has gone", Deadline::EndingWithHost(kTimeMs));
        EXPECT_EQ(services, 1);
    }
}

} // namespace
} // namespace platform
