/*
 * Tests an error record holding a code, a message and a details string: the default state, null
 * inputs, Reset, and copy assignment.
 */
#include "foundation/core/ErrorInfo.h"

#include <gtest/gtest.h>

using plx::CErrorInfo;

namespace {

TEST(ErrorInfo, NewRecordHasNoErrorAndAnEmptyMessage) {
    const CErrorInfo info;
    EXPECT_EQ(info.GetCode(), 0);
    ASSERT_NE(info.GetMessage(), nullptr);
    EXPECT_STREQ(info.GetMessage(), "");
    EXPECT_TRUE(info.GetDetails().IsEmpty());
}

TEST(ErrorInfo, SetWithNullTextsLeavesNullStrings) {
    CErrorInfo info;
    // With null texts the message still reads as empty, but the details become a null string,
    // which differs from an empty one.
    info.Set(-2, nullptr, nullptr, nullptr);
    EXPECT_EQ(info.GetCode(), -2);
    EXPECT_STREQ(info.GetMessage(), "");
    EXPECT_TRUE(info.GetDetails().IsNull());
}

TEST(ErrorInfo, SetResetAndCopy) {
    CErrorInfo info;
    info.Set(38, "end of data", "second", "SELECT 1");
    EXPECT_EQ(info.GetCode(), 38);
    EXPECT_STREQ(info.GetMessage(), "end of data");
    EXPECT_STREQ(info.GetDetails().c_str(), "SELECT 1");

    CErrorInfo copy;
    // The copy is taken before Reset and must keep its values after the source is cleared.
    copy = info;
    info.Reset();
    EXPECT_EQ(info.GetCode(), 0);
    EXPECT_STREQ(info.GetMessage(), "");
    EXPECT_TRUE(info.GetDetails().IsEmpty());
    EXPECT_FALSE(info.GetDetails().IsNull()) << "Reset keeps the blocks";

    EXPECT_EQ(copy.GetCode(), 38);
    EXPECT_STREQ(copy.GetMessage(), "end of data");
    // Setting the details leaves the message unchanged.
    copy.SetDetails("Filename: x");
    EXPECT_STREQ(copy.GetDetails().c_str(), "Filename: x");
    EXPECT_STREQ(copy.GetMessage(), "end of data");
}

} // namespace
