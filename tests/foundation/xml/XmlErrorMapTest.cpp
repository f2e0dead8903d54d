/*
 * Checks MapXmlErrorCode on a table: 0 stays 0, listed numbers map to fixed results, and 76 passes
 * through unchanged unless the second argument is set.
 */
#include "foundation/xml/XmlErrorMap.h"

#include <gtest/gtest.h>

namespace {

// With the flag set, 76 becomes 1359 and 1549 becomes 30.
TEST(MapXmlErrorCodeTest, MapsListedNumbersAndPassesOthersThrough) {
    const struct {
        int xmlCode;
        bool bUnlistedIsGeneric;
        int32_t expected;
    } cases[] = {
        {0, false, 0},       {2, false, 14},
        {4, false, 4306},    {1500, false, static_cast<int32_t>(0x80028CA2u)},
        {1524, false, 3},    {1548, false, static_cast<int32_t>(0x80028016u)},
        {1555, false, 1227}, {76, false, 76},
        {76, true, 1359},    {1549, true, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MRBXmlLib::MapXmlErrorCode(c.xmlCode, c.bUnlistedIsGeneric), c.expected) << c.xmlCode;
    }
}

} // namespace
