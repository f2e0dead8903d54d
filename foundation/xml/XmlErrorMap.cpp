/*
 * Translates libxml2 error numbers into the library's codes by a linear search of one fixed table.
 */
#include "foundation/xml/XmlErrorMap.h"

#include <algorithm>
#include <iterator>

namespace MRBXmlLib {

namespace {

// Pairs a libxml2 error number with the code reported for it.
struct ErrorMapping {
    int xmlCode;
    int32_t code;
};

constexpr int32_t kInternalError = 1359;
constexpr int32_t kTypeIoError = static_cast<int32_t>(0x80028CA2u);
constexpr int32_t kTypeBufferTooSmall = static_cast<int32_t>(0x80028016u);

// libxml2's numbers from 1500 up are its input/output group, named after the errno they stand for.
constexpr ErrorMapping kErrorMap[] = {
    {0, 0},
    {1, kInternalError},
    {2, 14},
    {4, 4306},
    {1500, kTypeIoError},
    {1501, 5},
    {1503, 2},
    {1504, 1217},
    {1505, 170},
    {1506, 1223},
    {1507, 128},
    {1508, 1131},
    {1509, 1355},
    {1510, 80},
    {1511, 487},
    {1515, 87},
    {1516, 1117},
    {1517, 2},
    {1518, 4},
    {1519, 1142},
    {1520, 1217},
    {1521, 206},
    {1522, 4},
    {1523, 1200},
    {1524, 3},
    {1525, 11},
    {1526, 167},
    {1527, 39},
    {1528, 39},
    {1529, 1606},
    {1530, 267},
    {1531, 145},
    {1532, 1606},
    {1534, 1117},
    {1535, 5},
    {1536, 109},
    {1538, 82},
    {1539, 132},
    {1541, 1121},
    {1546, 29},
    {1547, 13},
    {1548, kTypeBufferTooSmall},
    {1549, 30},
    {1551, 1227},
    {1552, 1225},
    {1553, 1222},
    {1554, 1227},
    {1555, 1227},
};

} // namespace

// find_if takes the first row with the number; several numbers share a code, e.g. 1503 and 1517
// both give 2.
int32_t MapXmlErrorCode(int xmlCode, bool bUnlistedIsGeneric) {
    const auto* found = std::find_if(std::begin(kErrorMap), std::end(kErrorMap),
                                     [xmlCode](const ErrorMapping& m) { return m.xmlCode == xmlCode; });
    // The row {0, 0} keeps no error as 0, whatever bUnlistedIsGeneric is.
    if (found != std::end(kErrorMap)) {
        return found->code;
    }
    // An unlisted number such as 1502 gives 1359 with bUnlistedIsGeneric, and otherwise gives 1502
    // itself.
    return bUnlistedIsGeneric ? kInternalError : xmlCode;
}

} // namespace MRBXmlLib
