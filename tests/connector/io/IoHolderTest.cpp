/*
 * Checks that the holder passes each device call to the device it created, and answers
 * E_UNEXPECTED to all of them while it holds none. ForwardAll makes the nine forwarded calls in a
 * fixed order, so a test can check every result in one loop. CreateIO picks the device from a type
 * code. A code it does not know leaves the holder empty, even after an earlier CreateIO succeeded.
 * The base device's FireOnClose is tested on its own, because it keeps a close that arrives before
 * its callback is set.
 */
#include "connector/io/IoHolder.h"

#include <gtest/gtest.h>

namespace {

// Every call the holder forwards, made on a holder; each result in call order.
std::vector<HRESULT> ForwardAll(CIoHolder& holder) {
    // Every call gets a valid buffer and count. Only the results are checked, so the data moved
    // does not matter.
    uint8_t buffer[4] = {};
    int32_t count = 4;
    bool data = false;
    uint32_t states[10] = {};
    int32_t stateCount = 10;
    const uint32_t codes[] = {1202};
    // A braced list evaluates its elements left to right, so the results come back in call order,
    // with Open first.
    return {
        holder.Open("/dev/null", 60000, ""),
        holder.Close(0),
        holder.ReadSync(buffer, count, 0),
        holder.WriteSync(buffer, count, 0),
        holder.WaitForData(0, nullptr, data, states, &stateCount),
        holder.GetState(states, &stateCount),
        holder.SetState(codes, 1),
        holder.ClearRXBuffer(),
        holder.SetCallbacks(nullptr, nullptr, nullptr),
    };
}

TEST(IoHolder, WithoutADeviceEveryCallIsUnexpected) {
    CIoHolder holder;
    for (HRESULT hr : ForwardAll(holder)) {
        EXPECT_EQ(hr, E_UNEXPECTED);
    }
}

TEST(IoHolder, UnknownTypeCodeLeavesNoDevice) {
    // The codes lie above and below the known ones, and one is negative. Each holder first gets a
    // serial device, so the test shows that a failed CreateIO also drops the device that was
    // already there.
    for (int32_t code : {7, -1, 100}) {
        CIoHolder holder;
        ASSERT_EQ(holder.CreateIO(eHolderCOM), S_OK);
        EXPECT_EQ(holder.CreateIO(code), E_INVALIDARG) << code;
        EXPECT_FALSE(holder.HasDevice());
        for (HRESULT hr : ForwardAll(holder)) {
            EXPECT_EQ(hr, E_UNEXPECTED);
        }
    }
}

TEST(IoHolder, SerialCodeCreatesAClosedSerialPort) {
    CIoHolder holder;
    ASSERT_EQ(holder.CreateIO(eHolderCOM), S_OK);
    EXPECT_TRUE(holder.HasDevice());
    // Closing a closed device succeeds; the rest need the connection.
    int32_t stateCount = 10;
    uint32_t states[10];
    EXPECT_EQ(holder.Close(0), S_OK);
    EXPECT_EQ(holder.GetState(states, &stateCount), E_UNEXPECTED);
    EXPECT_EQ(holder.ClearRXBuffer(), E_UNEXPECTED);
}

TEST(IoHolder, DeviceCodesCreateClosedDevices) {
    // The socket devices (codes 4 to 6) join this table when they are built.
    for (int32_t code : {eHolderNULL, eHolderFile, eHolderCOM, eHolderLPT}) {
        CIoHolder holder;
        EXPECT_EQ(holder.CreateIO(code), S_OK) << code;
        EXPECT_TRUE(holder.HasDevice()) << code;
        EXPECT_EQ(holder.Close(0), S_OK) << code;
    }
}

// Passed as the user pointer, so the lambdas can reach it: having no captures, they convert to
// plain function pointers.
struct CallbackLog {
    int inits = 0;
    int closes = 0;
};

TEST(IoHolder, SetCallbacksRunsTheInitCallbackAtOnce) {
    CIoHolder holder;
    ASSERT_EQ(holder.CreateIO(eHolderCOM), S_OK);
    CallbackLog log;
    auto init = [](void* user) { ++static_cast<CallbackLog*>(user)->inits; };
    auto onClose = [](void* user) { ++static_cast<CallbackLog*>(user)->closes; };
    // The init callback runs inside SetCallbacks, before it returns; the close callback is only
    // stored.
    EXPECT_EQ(holder.SetCallbacks(init, onClose, &log), S_OK);
    EXPECT_EQ(log.inits, 1);
    EXPECT_EQ(log.closes, 0);
}

TEST(BaseIO, FireOnCloseCallsTheCallbackWithTheUserDataOrKeepsTheCloseForIt) {
    // The holder does not forward FireOnClose: a socket device's close watcher calls it on the device.
    class CClosedDevice : public CBaseIO {
    public:
        HRESULT Open(const char*, int32_t, const char*) override { return S_OK; }
        HRESULT Close(int32_t) override { return S_OK; }
        HRESULT ReadSync(uint8_t*, int32_t&, int32_t) override { return S_OK; }
        HRESULT WriteSync(const uint8_t*, int32_t&, int32_t) override { return S_OK; }
        HRESULT WaitForData(int32_t, platform::Event*, bool&, uint32_t*, int32_t*) override { return S_OK; }
        HRESULT TranslateState(uint32_t, uint32_t*, int32_t*) override { return S_OK; }
        HRESULT GetState(uint32_t*, int32_t*) override { return S_OK; }
        HRESULT SetState(const uint32_t*, int32_t) override { return S_OK; }
        HRESULT ClearRXBuffer() override { return S_OK; }
    } device;
    CallbackLog log;
    // It fires before any callback exists. The close count of 1 after SetCallbacks shows that this
    // close was held and delivered once the callback arrived, while the null init callback was
    // skipped.
    device.FireOnClose(); // nothing set yet: kept for the callback to come
    device.SetCallbacks(
        nullptr, [](void* user) { ++static_cast<CallbackLog*>(user)->closes; }, &log);
    EXPECT_EQ(log.inits, 0);
    EXPECT_EQ(log.closes, 1);
    // Once the callback is set, each fire reaches it at once: the 1 held close plus these 2 gives
    // 3.
    device.FireOnClose();
    device.FireOnClose();
    EXPECT_EQ(log.closes, 3);
}

} // namespace
