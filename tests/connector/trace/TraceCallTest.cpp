/*
 * Drives CTraceCall through one traced operation on two channels and reads the log back through
 * the fixture. Operation opens a call at level 4, then either reports an error and returns, or
 * writes a detail line and a two-byte hex dump before returning, so one function covers both
 * paths.
 */
#include "connector/trace/TraceCall.h"
#include "connector/trace/IoTrace.h"
#include "connector/trace/TraceLog.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <gtest/gtest.h>

namespace {

// A channel pairs a writer with the info and error line types it stamps; the device channel goes
// through IoTrace, which writes nothing until a hook is set.
const TraceChannel kControlChannel{&WriteTrace, eTraceInfo, eTraceError, 1};
const TraceChannel kDeviceChannel{&IoTrace, eTraceDevInfo, eTraceDevError, 2};

int32_t Operation(const TraceChannel& channel, int32_t result) {
    CTraceCall call(channel, "CThing::Do", 4);
    if (result < 0) {
        call.Error("CThing::Do -- it failed", result);
        return call.Return(result);
    }
    call.Detail("CThing::Do --> Data:");
    call.Dump("\x01\x02", 2);
    return call.Return(result);
}

using TraceCall = TraceLogFixture;

// At level 4 every line of the success path appears, and the exit line carries the returned 7 as
// its code.
TEST_F(TraceCall, WritesOneEntryAndOneExitLineWithTheResult) {
    SetTraceLevel(4);
    Operation(kControlChannel, 7);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(TextOf(lines[0]), "CThing::Do <--");
    EXPECT_EQ(TextOf(lines[1]), "CThing::Do --> Data:");
    EXPECT_EQ(TextOf(lines[2]), "01 02 ");
    EXPECT_EQ(TextOf(lines[3]), "CThing::Do -->");
    EXPECT_EQ(CodeOf(lines[3]), "(00000007): ");
    EXPECT_EQ(TagOf(lines[3]), "Info    ");
}

// At level 2 the entry and exit lines drop out, leaving only the error, tagged with the device
// channel's error type.
TEST_F(TraceCall, ErrorsAreWrittenAtTheChannelsErrorLevel) {
    SetIoTraceHook(&WriteTrace);
    SetTraceLevel(2);
    Operation(kDeviceChannel, static_cast<int32_t>(0x8000FFFF));
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TagOf(lines[0]), "DevError");
    EXPECT_EQ(CodeOf(lines[0]), "(8000ffff): ");
    EXPECT_EQ(TextOf(lines[0]), "CThing::Do -- it failed");
    SetIoTraceHook(nullptr);
}

TEST_F(TraceCall, DeviceLayerWritesNothingWithoutAHook) {
    SetIoTraceHook(nullptr);
    SetTraceLevel(5);
    Operation(kDeviceChannel, -1);
    IoTrace("direct", -1, false, 0, eTraceDevInfo, 1);
    EXPECT_TRUE(LogLines().empty());
}

} // namespace
