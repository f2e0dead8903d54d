/*
 * Tests WaitForMultipleObjects and WaitForSingleObject over mixed Waitables: an FdWaitable around
 * a device fd, Events and a Mutex, all waited on in one call. The result is WAIT_OBJECT_0 plus the
 * index of a ready object, WAIT_TIMEOUT, or WAIT_FAILED with a last error. PseudoTerminal provides
 * a raw-mode pty; the test writes to its master end so that the slave end becomes readable, as a
 * serial port would. When several objects are ready the lowest index wins, and FdWaitable keeps
 * the poll events it saw in ReadyEvents.
 */
#include "platform/sync/Wait.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/UniqueFd.h"
#include "platform/sync/Event.h"
#include "platform/sync/FdWaitable.h"
#include "platform/sync/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A pseudo-terminal in raw mode, standing in for a serial port: the device fd is the slave.
class PseudoTerminal {
public:
    PseudoTerminal() {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            master_.Reset(master);
            slave_.Reset(slave);
            // Raw mode turns off line buffering and echo, so a single written byte is readable on
            // the slave at once.
            termios settings{};
            tcgetattr(slave, &settings);
            cfmakeraw(&settings);
            tcsetattr(slave, TCSANOW, &settings);
        }
    }
    int Device() const { return slave_.Get(); }
    void PeerWrites(const char* text) const {
        ASSERT_EQ(write(master_.Get(), text, strlen(text)), static_cast<ssize_t>(strlen(text)));
    }

private:
    UniqueFd master_;
    UniqueFd slave_;
};

// The device waits of the connector: one device fd and the cancel event in one poll.
TEST(WaitForMultipleObjects, DeviceFdAndCancelEvent) {
    struct Case {
        const char* name;
        bool data;
        bool cancel;
        uint32_t expected;
    };
    const Case cases[] = {
        {"nothing", false, false, WAIT_TIMEOUT},
        {"data", true, false, WAIT_OBJECT_0},
        {"cancel", false, true, WAIT_OBJECT_0 + 1},
        {"both: the lower index wins", true, true, WAIT_OBJECT_0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal port;
        ASSERT_GE(port.Device(), 0);
        Event cancel(EventReset::Manual);
        if (c.data) {
            port.PeerWrites("x");
        }
        if (c.cancel) {
            cancel.Set();
        }
        FdWaitable device(port.Device());
        Waitable* const objects[] = {&device, &cancel};
        // A ready case waits without limit because it must return at once; the empty case uses 20
        // ms so that it times out quickly.
        EXPECT_EQ(WaitForMultipleObjects(objects, c.data || c.cancel ? INFINITE : 20), c.expected);
        if (c.expected == WAIT_OBJECT_0) {
            // ReadyEvents holds the poll events seen on the device fd, here POLLIN from the
            // written byte.
            EXPECT_NE(device.ReadyEvents() & POLLIN, 0);
        }
    }
}

TEST(WaitForMultipleObjects, ACancelFromAnotherThreadEndsAnEndlessDeviceWait) {
    PseudoTerminal port;
    ASSERT_GE(port.Device(), 0);
    Event cancel(EventReset::Manual);
    FdWaitable device(port.Device());
    Waitable* const objects[] = {&device, &cancel};
    // The cancel may land before or after the wait starts; a manual event stays set, so either way
    // the wait ends with index 1.
    std::thread canceller([&] { cancel.Set(); });
    EXPECT_EQ(WaitForMultipleObjects(objects, INFINITE), WAIT_OBJECT_0 + 1);
    canceller.join();
}

TEST(WaitForMultipleObjects, DataFromAnotherThreadEndsAnEndlessDeviceWait) {
    PseudoTerminal port;
    ASSERT_GE(port.Device(), 0);
    Event cancel(EventReset::Manual);
    FdWaitable device(port.Device());
    Waitable* const objects[] = {&device, &cancel};
    std::thread peer([&] { port.PeerWrites("data"); });
    EXPECT_EQ(WaitForMultipleObjects(objects, INFINITE), WAIT_OBJECT_0);
    peer.join();
    char buffer[8];
    // The wait read nothing from the device, so all four written bytes are still there.
    EXPECT_EQ(read(port.Device(), buffer, sizeof buffer), 4);
}

TEST(WaitForMultipleObjects, APeerHangUpWakesTheWait) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    FdWaitable device(readEnd.Get());
    Event cancel(EventReset::Manual);
    Waitable* const objects[] = {&device, &cancel};
    // Closing the only write end makes the read end report POLLHUP, which counts as ready even
    // with no data.
    writeEnd.Reset();
    EXPECT_EQ(WaitForMultipleObjects(objects, INFINITE), WAIT_OBJECT_0);
    EXPECT_NE(device.ReadyEvents() & POLLHUP, 0);
}

TEST(WaitForMultipleObjects, AutoResetEventsWakeOneOfSeveralWaitersEach) {
    Event work(EventReset::Auto);
    Event stop(EventReset::Manual);
    std::atomic<int> taken{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            // stop comes first so that once set it wins over pending work; each worker keeps
            // looping while work, index 1, wakes it.
            Waitable* const objects[] = {&stop, &work};
            while (WaitForMultipleObjects(objects, INFINITE) == WAIT_OBJECT_0 + 1) {
                ++taken;
            }
        });
    }
    constexpr int kItems = 200;
    for (int i = 0; i < kItems; ++i) {
        work.Set();
        // Waiting until a worker has taken the auto event keeps each Set from merging with the
        // previous one, so every Set is one item.
        while (work.IsSet()) {
            std::this_thread::yield();
        }
    }
    // An item is counted only after the worker's wait returns, so this waits for the last
    // increment before stop ends the workers.
    while (taken < kItems) {
        std::this_thread::yield();
    }
    stop.Set();
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(taken, kItems);
}

TEST(WaitForMultipleObjects, MutexAmongOtherObjects) {
    Mutex mutex;
    Event event(EventReset::Manual);
    Waitable* const objects[] = {&event, &mutex};
    // The wait acquires the unowned mutex and reports its index, 1; the unset event at index 0
    // does not count.
    EXPECT_EQ(WaitForMultipleObjects(objects, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(objects, 0), WAIT_OBJECT_0 + 1) << "its owner gets it again";
    // The two successful waits locked the mutex twice, so it takes two Releases; the third finds
    // no owner.
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());
}

TEST(WaitForMultipleObjects, NeverEndsBeforeItsTimeOut) {
    Event never(EventReset::Manual);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(never.Wait(30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(WaitForMultipleObjects, FailsOnAnEmptyListOrAClosedFd) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects({}, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    close(fds[1]);
    // fds[0] is already closed, so the wait polls an invalid fd and reports ERROR_INVALID_HANDLE.
    FdWaitable closed(fds[0]);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
} // namespace platform
