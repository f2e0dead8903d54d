/*
 * Tests the parallel-port device through a fake of its port operations, so status reads, reads and
 * writes follow a script instead of hardware. The fixture builds the device around the fake, which
 * the device owns, and keeps a raw pointer to it. Tests set the fake's fields before the device
 * calls it, then check both the results and the trace lines that DeviceTraceFixture collects.
 * Status bytes are checked twice: once as the table translation alone and once as the register
 * lines the port reports. A last group opens real paths, to show that missing ports and files that
 * are not ports fail.
 */
#include "connector/io/LPTIO.h"
#include "connector/io/IoHolder.h"
#include "connector/io/ParallelStatus.h"
#include "platform/devices/DeviceNames.h"
#include "platform/sync/Event.h"
#include "platform/sync/HostEnding.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <linux/parport.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The error results the device returns, named after the condition each test provokes; tests
// compare them exactly.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002);
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kIoDevice = static_cast<HRESULT>(0x8007045D);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);

// There is no parallel port on the machines the tests run on (and no way to make a fake character
// device), so this fake stands in for ppdev after the open: the status register, and transfers
// scripted as the port would move them. Its port fd is /dev/null, so closing it is real.
class CFakeParallelPortOps : public CParallelPortOps {
public:
    // The path is recorded before the error check, so it is kept even when the open fails.
    int Open(const std::string& path, platform::UniqueFd& port) override {
        std::scoped_lock lock(lock_);
        openedPath = path;
        if (openError != 0) {
            return openError;
        }
        // A real fd, so the device's close of it is a real close; /dev/null is simply a file that
        // opens on any Linux machine.
        port = platform::UniqueFd(open("/dev/null", O_RDWR | O_CLOEXEC));
        return 0;
    }
    // Counts releases, so a test can see that each close of an open port releases once and that a
    // close of a closed port releases nothing.
    int Release(int /*fd*/) override {
        std::scoped_lock lock(lock_);
        ++releases;
        return 0;
    }
    int ReadStatus(int /*fd*/, uint8_t& reg) override {
        std::scoped_lock lock(lock_);
        reg = statusRegister;
        return statusError;
    }
    // Hands out the scripted input chunk by chunk; EAGAIN while there is none.
    int Read(int /*fd*/, uint8_t* buffer, int32_t capacity, int32_t& moved) override {
        std::scoped_lock lock(lock_);
        moved = 0;
        if (readError != 0) {
            return readError;
        }
        if (input.empty()) {
            return EAGAIN;
        }
        std::string& chunk = input.front();
        // A read takes at most capacity bytes, and only from the front chunk; chunks are never
        // joined. With input {"0123","45"}, a capacity-3 read gives "012" and the next read gives
        // only "3", even with room for 8.
        moved = std::min(capacity, static_cast<int32_t>(chunk.size()));
        std::copy_n(chunk.begin(), moved, buffer);
        chunk.erase(0, static_cast<size_t>(moved));
        // An emptied chunk is dropped, so the next read starts on the following one. EAGAIN comes
        // only when the whole queue is empty.
        if (chunk.empty()) {
            input.pop_front();
        }
        return 0;
    }
    // The printer takes at most `accepts` more bytes, `perCall` at a time; then it stays busy.
    int Write(int /*fd*/, const uint8_t* bytes, int32_t count, int32_t& moved) override {
        std::scoped_lock lock(lock_);
        // The bytes moved are the least of the request, what the printer still accepts and the
        // per-call limit. With perCall 2, "Hello" goes as 2, 2, then 1.
        moved = std::min({count, accepts, perCall});
        // Only a zero move counts as a busy answer. writeError replaces EAGAIN only here, so a set
        // writeError does not stop bytes the printer still accepts.
        if (moved == 0) {
            ++busyAnswers_;
            return writeError != 0 ? writeError : EAGAIN;
        }
        accepts -= moved;
        output.append(bytes, bytes + moved);
        return 0;
    }

    // Writes that found the printer busy (or failing), while a write may be under way.
    int BusyAnswers() {
        // Locked, because the writer thread calls Write while the test polls this count.
        std::scoped_lock lock(lock_);
        return busyAnswers_;
    }

    // Set up before the device uses the fake.
    int openError = 0;
    uint8_t statusRegister = 0;
    int statusError = 0;
    std::deque<std::string> input;
    int readError = 0;
    // Both limits start at 1 MiB, so without a script each write goes in a single call.
    int32_t accepts = 1 << 20;
    int32_t perCall = 1 << 20;
    int writeError = 0;
    // Seen by the fake.
    std::string openedPath;
    std::string output;
    int releases = 0;

private:
    // Guards every operation, since the device may call in from a thread other than the test's.
    std::mutex lock_;
    int busyAnswers_ = 0;
};

class LPTIOTest : public DeviceTraceFixture {
protected:
    LPTIOTest() {
        auto ops = std::make_unique<CFakeParallelPortOps>();
        // Taken before the move. The device owns the fake, so this pointer stays valid only while
        // device_ lives.
        fake_ = ops.get();
        device_ = std::make_unique<CLPTIO>(std::move(ops));
    }

    // ASSERT_EQ in a void helper returns only from the helper, so a test calling it carries on
    // after a failed open.
    void OpenPort() { ASSERT_EQ(device_->Open("/dev/parport0", 60000, nullptr), S_OK); }

    // Sets the register, then reads states into a buffer one entry longer than capacity, prefilled
    // with 0xDEAD. A write beyond capacity shows up in that guard entry. Returns only the entries
    // that the count says were written.
    std::vector<uint32_t> States(uint8_t reg, int32_t capacity = 8) {
        fake_->statusRegister = reg;
        std::vector<uint32_t> states(static_cast<size_t>(capacity) + 1, 0xDEAD);
        int32_t count = capacity;
        EXPECT_EQ(device_->GetState(states.data(), &count), S_OK);
        EXPECT_EQ(states[static_cast<size_t>(capacity)], 0xDEADu) << "wrote past the capacity";
        states.resize(static_cast<size_t>(count));
        return states;
    }

    CFakeParallelPortOps* fake_;
    std::unique_ptr<CLPTIO> device_;
};

TEST(ParallelStatus, StatusByteTranslatesInTableRowOrder) {
    struct Case {
        uint8_t status;
        int32_t capacity;
        std::vector<uint32_t> states;
    };
    const Case cases[] = {
        {0x48, 8, {3003, 3006}},
        {0xFF, 8, {3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007}},
        {0x00, 8, {}},
        {0x84, 8, {3002, 3007}},
        // Capacity 2 looks only at the bits 0x01 and 0x02.
        {0xFF, 2, {3000, 3001}},
        {0xFC, 2, {}},
        {0xFF, 0, {}},
    };
    // Each set bit i of the status byte yields 3000 + i, in bit order. The capacity is both the
    // most entries written and the number of low bits examined. 0x48 has bits 3 and 6 set, so it
    // gives 3003 and 3006. 0xFC with capacity 2 has neither of its two low bits set, so it gives
    // nothing.
    for (const Case& c : cases) {
        // Room for eight entries, then cut down to the count that CollectStates returns.
        std::vector<uint32_t> states(8, 0);
        states.resize(
            static_cast<size_t>(CollectStates(kParallelStatusTable, c.status, states.data(), c.capacity)));
        EXPECT_EQ(states, c.states) << std::hex << int{c.status} << " capacity " << c.capacity;
    }
}

TEST(ParallelStatus, RegisterLinesGiveThePrinterStatus) {
    constexpr uint8_t nError = PARPORT_STATUS_ERROR;
    constexpr uint8_t select = PARPORT_STATUS_SELECT;
    constexpr uint8_t paperOut = PARPORT_STATUS_PAPEROUT;
    constexpr uint8_t nAck = PARPORT_STATUS_ACK;
    constexpr uint8_t notBusy = PARPORT_STATUS_BUSY; // the port inverts the BUSY line
    struct Case {
        uint8_t reg;
        uint8_t status;
        const char* what;
    };
    // In "ready", every line but paper-out is set. In "every line low", only the inverted BUSY bit
    // is set.
    const Case cases[] = {
        {notBusy | nAck | select | nError, PARALLEL_SELECTED, "ready"},
        {nAck | select | nError, PARALLEL_BUSY | PARALLEL_SELECTED, "printing"},
        {notBusy | nAck | nError, PARALLEL_OFF_LINE, "off line"},
        {notBusy | nAck | select, PARALLEL_OFF_LINE | PARALLEL_SELECTED, "fault"},
        {nAck | select | paperOut, PARALLEL_PAPER_EMPTY | PARALLEL_BUSY | PARALLEL_SELECTED, "paper out"},
        {notBusy, PARALLEL_POWER_OFF, "every line low"},
        {nAck | select | paperOut | nError, PARALLEL_NOT_CONNECTED, "every line pulled up"},
        // The three low bits carry no line and change nothing.
        {notBusy | nAck | select | nError | 0x07, PARALLEL_SELECTED, "ready, low bits set"},
        {notBusy | 0x07, PARALLEL_POWER_OFF, "every line low, low bits set"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int{ParallelStatusFromRegister(c.reg)}, int{c.status}) << c.what;
        // Init and autofeed are requests, not line states, so every register value must leave both
        // flags clear.
        const uint8_t requests = PARALLEL_INIT | PARALLEL_AUTOFEED;
        EXPECT_EQ(ParallelStatusFromRegister(c.reg) & requests, 0) << c.what;
    }
}

TEST_F(LPTIOTest, GetStateReportsThePrinterStatusWithinTheCapacity) {
    OpenPort();
    const uint8_t printing = PARPORT_STATUS_ACK | PARPORT_STATUS_SELECT | PARPORT_STATUS_ERROR;
    // The printing register reports 3006 and 3007. With capacity 2 neither is in reach, so the
    // list is empty. BUSY alone is the power-off case and gives 3004.
    EXPECT_EQ(States(printing), (std::vector<uint32_t>{3006, 3007}));
    EXPECT_EQ(States(printing, 2), std::vector<uint32_t>{});
    EXPECT_EQ(States(PARPORT_STATUS_BUSY), std::vector<uint32_t>{3004});

    int32_t count = 8;
    // A null count is refused with E_POINTER and traced under DevError.
    EXPECT_EQ(device_->GetState(nullptr, nullptr), E_POINTER);
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::GetState -- pnCount == NULL", "80004003"));
    fake_->statusError = EIO;
    uint32_t states[8];
    // An errno from the status read becomes the device's I/O error and zeroes the count, so no
    // stale states are reported.
    EXPECT_EQ(device_->GetState(states, &count), kIoDevice);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::GetState -- DeviceIoControl()", "8007045d"));
}

TEST_F(LPTIOTest, ReadGivesWhatThePortHasOrTimesOut) {
    OpenPort();
    fake_->input = {"0123", "45"};
    uint8_t buffer[8] = {};
    int32_t count = 3;
    // Capacity 3 takes only part of the first chunk. The leftover "3" comes back alone, even with
    // room for 8 and a zero time-out, because data already waiting needs no wait.
    EXPECT_EQ(device_->ReadSync(buffer, count, 100), S_OK);
    EXPECT_EQ(std::string(buffer, buffer + count), "012");
    count = 8;
    EXPECT_EQ(device_->ReadSync(buffer, count, 0), S_OK);
    EXPECT_EQ(std::string(buffer, buffer + count), "3");
    count = 8;
    EXPECT_EQ(device_->ReadSync(buffer, count, 100), S_OK);
    EXPECT_EQ(std::string(buffer, buffer + count), "45");
    EXPECT_TRUE(HasLine("DevInfo ", "CLPTIO::ReadSync --> Data read:"));

    // With the queue empty the fake answers EAGAIN. Both a zero and a 20 ms time-out end in
    // kTimeout with no bytes.
    for (int32_t timeout : {0, 20}) {
        count = 8;
        EXPECT_EQ(device_->ReadSync(buffer, count, timeout), kTimeout) << timeout;
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(HasLine(
        "DevError", "CLPTIO::ReadSync -- WaitForSingleObject() --> WAIT_TIMEOUT: 0 bytes read", "800705b4"));

    fake_->readError = EIO; // a peripheral that cannot send back
    count = 8;
    EXPECT_EQ(device_->ReadSync(buffer, count, 100), kIoDevice);
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::ReadSync -- ReadFile()", "8007045d"));
}

TEST_F(LPTIOTest, WriteSendsWhatThePrinterTakesWithinTheTimeOut) {
    OpenPort();
    fake_->perCall = 2;
    const std::string text = "Hello";
    int32_t count = 5;
    // perCall 2 makes the device loop, sending 2, 2 and 1 bytes, so all of "Hello" goes within the
    // 1000 ms time-out.
    EXPECT_EQ(device_->WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 1000), S_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(fake_->output, "Hello");
    EXPECT_TRUE(HasLine("DevInfo ", "CLPTIO::WriteSync --> Data to write:"));

    // The printer goes busy after three more bytes: a partial write succeeds with its count.
    fake_->accepts = 3;
    count = 5;
    EXPECT_EQ(device_->WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 20), S_OK);
    EXPECT_EQ(count, 3);
    // Nothing goes at all: a time-out.
    count = 5;
    // accepts was spent by the partial write above, so every Write now answers busy.
    EXPECT_EQ(device_->WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 0), kTimeout);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(HasLine("DevError",
                        "CLPTIO::WriteSync -- WaitForSingleObject() --> WAIT_TIMEOUT: 0 bytes written",
                        "800705b4"));
    // With accepts at 0, a set writeError replaces EAGAIN, and the device reports that errno as
    // its own error. The output keeps "Hello" plus the partial "Hel".
    fake_->writeError = ENODEV;
    count = 5;
    EXPECT_EQ(device_->WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 20),
              static_cast<HRESULT>(0x80070014));
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::WriteSync -- WriteFile()", "80070014"));
    EXPECT_EQ(fake_->output, "HelloHel");
}

// A write without a time-out to a printer that stays busy gives up once the host announces its end,
// with what went before, or with a time-out when nothing did. The announcement holds for the rest
// of its process, so each case runs in a process of its own.
TEST_F(LPTIOTest, WriteWithoutTimeOutEndsWithTheHost) {
    // Held through a shared_ptr, so a writer left blocked after a failure still has a live outcome
    // once this scope is gone.
    struct Outcome {
        std::atomic<bool> returned{false};
        HRESULT hr = E_FAIL;
        int32_t count = -1;
    };
    const struct {
        int32_t accepts;
        HRESULT hr;
        int32_t count;
    } cases[] = {{0, kTimeout, 0}, {3, S_OK, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accepts);
        // The lambda captures by reference, so the child process uses the fixture's device and
        // fake.
        testing_support::RunInProcessOfItsOwn([&] {
            OpenPort();
            fake_->accepts = c.accepts;
            fake_->perCall = 1;
            // Shared with the writer, which a failure leaves blocked until its process ends.
            const auto outcome = std::make_shared<Outcome>();
            std::thread writer([device = device_.get(), outcome] {
                const std::string text = "Hello";
                outcome->count = static_cast<int32_t>(text.size());
                outcome->hr =
                    device->WriteSync(reinterpret_cast<const uint8_t*>(text.data()), outcome->count, -1);
                outcome->returned.store(true);
            });
            // Busy more than once: the write keeps waiting for the printer, without an end of its own.
            while (fake_->BusyAnswers() < 3) {
                std::this_thread::yield();
            }
            EXPECT_FALSE(outcome->returned.load());
            platform::AnnounceHostEnding();
            // Polls for up to 3 s instead of joining, so a write that never returns fails the test
            // rather than hanging it.
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!outcome->returned.load() && std::chrono::steady_clock::now() < bound) {
                std::this_thread::yield();
            }
            if (!outcome->returned.load()) {
                // Detached, because joining would block forever and destroying a joinable
                // std::thread calls std::terminate. FAIL then returns from the lambda with the
                // writer still blocked.
                writer.detach();
                FAIL() << "the write had not returned 3 s after the host's end";
            }
            writer.join();
            EXPECT_EQ(outcome->hr, c.hr);
            EXPECT_EQ(outcome->count, c.count);
            // The printer got exactly the bytes counted: "" in the first case and "Hel" in the
            // second.
            EXPECT_EQ(fake_->output, std::string("Hello").substr(0, static_cast<size_t>(c.count)));
        });
    }
}

TEST_F(LPTIOTest, OpenResolvesTheNameAndCloseReleasesThePort) {
    // LPT names map to zero-based port paths, so LPT2 opens /dev/parport1.
    ASSERT_EQ(device_->Open("LPT2", 60000, nullptr), S_OK);
    EXPECT_TRUE(device_->IsOpen());
    EXPECT_EQ(fake_->openedPath, "/dev/parport1");
    // Reopening closes first.
    ASSERT_EQ(device_->Open("/dev/parport0", 60000, nullptr), S_OK);
    // The second Open released the first port before opening, so this is the first release.
    EXPECT_EQ(fake_->releases, 1);
    EXPECT_EQ(device_->Close(0), S_OK);
    EXPECT_FALSE(device_->IsOpen());
    EXPECT_EQ(fake_->releases, 2);
    // Closing a closed port succeeds and releases nothing more.
    EXPECT_EQ(device_->Close(0), S_OK);
    EXPECT_EQ(fake_->releases, 2);

    fake_->openError = EBUSY; // another driver holds the port
    // EBUSY maps to kAccessDenied, and the failed open leaves the device closed.
    EXPECT_EQ(device_->Open("/dev/parport0", 60000, nullptr), kAccessDenied);
    EXPECT_FALSE(device_->IsOpen());
    // openError is still EBUSY, so the kNotFound result shows that PRN is turned away before the
    // fake's Open is reached.
    EXPECT_EQ(device_->Open("PRN", 60000, nullptr), kNotFound);
}

TEST_F(LPTIOTest, ClosedPortRefusesEveryTransfer) {
    uint8_t buffer[4] = {};
    int32_t count = 4;
    uint32_t states[8];
    int32_t stateCount = 8;
    EXPECT_EQ(device_->ReadSync(buffer, count, 0), E_UNEXPECTED);
    EXPECT_EQ(device_->WriteSync(buffer, count, 0), E_UNEXPECTED);
    EXPECT_EQ(device_->GetState(states, &stateCount), E_UNEXPECTED);
    EXPECT_EQ(device_->ClearRXBuffer(), E_UNEXPECTED);
    for (const char* text :
         {"CLPTIO::ReadSync -- device not open()", "CLPTIO::WriteSync -- device not open()",
          "CLPTIO::GetState -- device not open()", "CLPTIO::ClearBuffer -- connection not open()"}) {
        EXPECT_TRUE(HasLine("DevError", text, "8000ffff")) << text;
    }
    const uint32_t codes[] = {3000};
    // SetState is the exception: a closed port accepts it with S_OK.
    EXPECT_EQ(device_->SetState(codes, 1), S_OK);
}

TEST_F(LPTIOTest, PortHasNoInputQueueToClear) {
    OpenPort();
    EXPECT_EQ(device_->ClearRXBuffer(), kInvalidFunction);
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::ClearRXBuffer -- PurgeComm()", "80070001"));
}

TEST_F(LPTIOTest, WaitPausesOnlyAfterAReadFoundNothing) {
    OpenPort();
    // A manual-reset event that starts set, so any wait that does pause returns kCancelled at once
    // instead of waiting 60 s.
    platform::Event cancel(platform::EventReset::Manual, true);
    bool data = false;
    uint32_t states[10];
    int32_t stateCount = 10;
    // Before any read has come back empty, the wait reports data at once and no states, even
    // though cancel is set.
    EXPECT_EQ(device_->WaitForData(60000, &cancel, data, states, &stateCount), S_OK);
    EXPECT_TRUE(data);
    EXPECT_EQ(stateCount, 0);
    uint8_t buffer[4];
    int32_t count = 4;
    EXPECT_EQ(device_->ReadSync(buffer, count, 0), kTimeout);
    // After a read timed out with nothing, the wait pauses, sees cancel set, and returns
    // kCancelled with data false.
    EXPECT_EQ(device_->WaitForData(60000, &cancel, data, states, &stateCount), kCancelled);
    EXPECT_FALSE(data);
    fake_->input = {"x"};
    count = 4;
    EXPECT_EQ(device_->ReadSync(buffer, count, 0), S_OK);
    // A read that got a byte ends the pause, so the wait again reports data at once.
    EXPECT_EQ(device_->WaitForData(60000, &cancel, data, states, &stateCount), S_OK);
    EXPECT_TRUE(data);
}

// The real open path: no parallel port exists here, and a file that is not one is refused.
TEST(LPTIOOpen, RealPortsThatAreMissingOrNotPortsFail) {
    // Links lpt9 to /dev/null in the device link folder, removing any link already there first.
    // LPT9 then resolves to a file that exists but is not a port.
    std::filesystem::create_directories(platform::DeviceLinkFolder());
    const std::filesystem::path link = platform::DeviceLinkFolder() + "lpt9";
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/null", link);
    struct Case {
        const char* name;
        HRESULT expected;
    };
    const Case cases[] = {
        {"LPT1", kNotFound}, // /dev/parport0 is missing
        {"/dev/parport7", kNotFound},
        {"LPT9", kInvalidFunction}, // /dev/null takes no port requests
        {"/dev/null", kInvalidFunction},
    };
    for (const Case& c : cases) {
        // Goes through the holder with the real port operations. After each failed open GetState
        // refuses, so no half-open port is left behind.
        CIoHolder holder;
        ASSERT_EQ(holder.CreateIO(eHolderLPT), S_OK);
        EXPECT_EQ(holder.Open(c.name, 60000, nullptr), c.expected) << c.name;
        uint32_t states[8];
        int32_t count = 8;
        EXPECT_EQ(holder.GetState(states, &count), E_UNEXPECTED) << c.name;
    }
    std::filesystem::remove(link);
}

using LPTIOOpenTrace = DeviceTraceFixture;

TEST_F(LPTIOOpenTrace, FailedOpenTracesCreateFile) {
    CLPTIO device;
    // A default CLPTIO uses the real port operations, so LPT1 fails on the missing /dev/parport0.
    EXPECT_EQ(device.Open("LPT1", 60000, nullptr), kNotFound);
    EXPECT_TRUE(HasLine("DevError", "CLPTIO::Open -- CreateFile()", "80070002"));
}

} // namespace
