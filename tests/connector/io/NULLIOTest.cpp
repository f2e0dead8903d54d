/*
 * Tests the null device, which needs no open and answers reads from a fixed sentence. The Read
 * helper reads into a buffer one byte longer than the capacity, prefilled with 0xEE so a write
 * past capacity shows, and returns the bytes the count reports. The tests cover the sentence
 * reads, the no-op calls made directly and through the holder, the immediate data report, the
 * pacing between reads and the trace lines.
 */
#include "connector/io/NULLIO.h"
#include "connector/io/IoHolder.h"
#include "platform/sync/Event.h"
#include "tests/connector/io/DeviceTraceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

std::string Read(CBaseIO& device, int32_t capacity, HRESULT expected = S_OK) {
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity) + 1, 0xEE);
    int32_t count = capacity;
    EXPECT_EQ(device.ReadSync(buffer.data(), count, 1), expected);
    EXPECT_EQ(buffer[static_cast<size_t>(capacity)], 0xEE) << "wrote past the capacity";
    return std::string(buffer.begin(), buffer.begin() + count);
}

// Built with length 45, one more than the sentence's 44 visible characters, so the string ends in
// the terminating NUL. That is how a 45-byte read compares equal to it.
const std::string kSentence("The quick brown fox jumps over the lazy dog.", 45);

TEST(NULLIO, ReadsGiveTheSentenceFromItsStartUpToTheCapacity) {
    CNULLIO device;
    EXPECT_EQ(Read(device, 10), "The quick ");
    EXPECT_EQ(Read(device, 10), "The quick "); // every read starts again
    // A capacity of 100 still gives only the 45 bytes of the sentence.
    EXPECT_EQ(Read(device, 100), kSentence);
    EXPECT_EQ(kSentence.back(), '\0');
    EXPECT_EQ(Read(device, 45), kSentence);
    EXPECT_EQ(Read(device, 0), "");
    EXPECT_EQ(Read(device, 1), "T");
}

TEST(NULLIO, NeedsNoOpenAndIsNeverOpen) {
    CIoHolder holder;
    ASSERT_EQ(holder.CreateIO(eHolderNULL), S_OK);
    uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    int32_t count = 4;
    EXPECT_EQ(holder.WriteSync(bytes, count, 0), S_OK);
    EXPECT_EQ(count, 4); // nothing is sent, the count stays as given
    EXPECT_EQ(holder.Open("", 60000, nullptr), S_OK);
    count = 3;
    EXPECT_EQ(holder.WriteSync(bytes, count, 0), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(holder.ClearRXBuffer(), S_OK);
    const uint32_t codes[] = {1202, 3000};
    EXPECT_EQ(holder.SetState(codes, 2), S_OK);
    EXPECT_EQ(holder.Close(0), S_OK);
    // A second close also succeeds; closing has no state to refuse on.
    EXPECT_EQ(holder.Close(0), S_OK);

    CNULLIO device;
    EXPECT_EQ(device.Open("", 60000, nullptr), S_OK);
    // Open succeeds, yet IsOpen stays false: the device keeps no open state.
    EXPECT_FALSE(device.IsOpen());
}

TEST(NULLIO, ReportsDataAtOnceAndNoStates) {
    CNULLIO device;
    uint32_t states[10] = {};
    int32_t stateCount = 10;
    EXPECT_EQ(device.GetState(states, &stateCount), S_OK);
    EXPECT_EQ(stateCount, 0);

    // Even with the cancel event set the test device has data.
    platform::Event cancel(platform::EventReset::Manual, true);
    bool data = false;
    stateCount = 10;
    EXPECT_EQ(device.WaitForData(60000, &cancel, data, states, &stateCount), S_OK);
    EXPECT_TRUE(data);
    EXPECT_EQ(stateCount, 0);
    // A null count is refused with E_POINTER, even though the device never has states to report.
    EXPECT_EQ(device.GetState(states, nullptr), E_POINTER);
}

TEST(NULLIO, ReadsArePacedSoListenModeCannotFloodItsHost) {
    // A lower bound only: each read waits for its turn, so n reads take at least (n - 1) paces.
    CNULLIO device;
    constexpr int kReads = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
        Read(device, 45);
    }
    // With 50 reads the bound is 49 paces, since the first read need not wait for a previous one.
    EXPECT_GE(std::chrono::steady_clock::now() - start, (kReads - 1) * CNULLIO::kReadPace);
}

using NULLIOTrace = DeviceTraceFixture;

TEST_F(NULLIOTrace, TracesTheDataReadAndEveryNoOp) {
    CNULLIO device;
    Read(device, 3);
    device.Open("", 60000, nullptr);
    EXPECT_TRUE(HasLine("DevInfo ", "CNULLIO::ReadSync --> Data read:"));
    // The three bytes read, "The", appear in the trace as hex.
    EXPECT_TRUE(HasLine("DevInfo ", "54 68 65 "));
    EXPECT_TRUE(HasLine("DevInfo ", "CNULLIO::Open -- nothing to do"));
    EXPECT_TRUE(HasLine("DevInfo ", "CNULLIO::Open -->"));
}

} // namespace
