/*
 * Exercises CDWORDArray, a copyable array of 32-bit codes. Init and Assign fill it, and GetData
 * lends out its storage. ToVariant builds a zero-based one-dimensional SAFEARRAY of VT_I4, and
 * FromVariant reads a state array back from a VARIANT. The trace fixture captures what FromVariant
 * logs when it refuses a value.
 */
#include "connector/listen/DWORDArray.h"
#include "connector/listen/StateArrayVariant.h"
#include "connector/trace/TraceLog.h"
#include "tests/connector/listen/StateArrayTestSupport.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A count of 0 or less, including the -1 left if GetData writes nothing, gives an empty vector.
std::vector<uint32_t> CodesOf(const CDWORDArray& array) {
    const uint32_t* values = nullptr;
    int32_t count = -1;
    EXPECT_EQ(array.GetData(&values, &count), S_OK);
    return count > 0 ? std::vector<uint32_t>(values, values + count) : std::vector<uint32_t>{};
}

TEST(DWORDArray, ToVariantGivesAZeroBasedArrayOfI4) {
    CDWORDArray array;
    // 0xFFFFFFFF is stored as the LONG -1 and cast back below, so no bits may be lost.
    const uint32_t codes[] = {1100, 1101, 0xFFFFFFFF};
    ASSERT_EQ(array.Init(codes, 3), S_OK);
    ComVariant value;
    ASSERT_EQ(array.ToVariant(&value), S_OK);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(SafeArrayGetDim(value.parray), 1u);
    LONG lower = -1;
    LONG upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(value.parray, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(value.parray, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    for (LONG i = 0; i <= upper; ++i) {
        LONG code = 0;
        EXPECT_EQ(SafeArrayGetElement(value.parray, &i, &code), S_OK);
        EXPECT_EQ(static_cast<uint32_t>(code), codes[i]);
    }

    // An empty array still yields an array, with an upper bound of -1 below its lower bound of 0.
    CDWORDArray empty;
    ComVariant none;
    ASSERT_EQ(empty.ToVariant(&none), S_OK);
    EXPECT_EQ(none.vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(SafeArrayGetUBound(none.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(empty.ToVariant(nullptr), E_POINTER);
}

TEST(DWORDArray, CopiesAreDeepAndAssignReplaces) {
    CDWORDArray first;
    const uint32_t codes[] = {1, 2};
    first.Init(codes, 2);
    // The copy keeps 1, 2 after the original is reassigned, so it owns its own storage.
    CDWORDArray copy = first;
    const uint32_t other[] = {7};
    first.Assign(other, 1);
    EXPECT_EQ(CodesOf(copy), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(CodesOf(first), std::vector<uint32_t>{7});
    // Init with a count of 0 empties the array, and GetData refuses null out-pointers with
    // E_POINTER.
    first.Init(codes, 0);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(first.GetData(nullptr, nullptr), E_POINTER);
}

TEST(DWORDArray, FromVariantReadsEveryKindOfStateArray) {
    struct Case {
        ComVariant value;
        std::vector<uint32_t> codes;
        const char* what;
    };
    // I2 elements widen with their sign, so -1 becomes 0xFFFFFFFF. VARIANT elements are read for
    // their numbers, and a lower bound of 3 is read from there.
    Case cases[] = {
        {MakeStateArray(VT_I4, {1202, 1203}), {1202, 1203}, "I4"},
        {MakeStateArray(VT_I2, {-1, 1206}), {0xFFFFFFFF, 1206}, "I2, widened with its sign"},
        {MakeStateArray(VT_VARIANT, {1204, 1205}), {1204, 1205}, "VARIANTs"},
        {MakeStateArray(VT_I4, {5, 6, 7}, 3), {5, 6, 7}, "lower bound 3"},
        {MakeStateArray(VT_I4, {}), {}, "empty"},
    };
    // Each case is read twice, showing that FromVariant leaves the caller's array in place.
    for (Case& c : cases) {
        CDWORDArray array;
        EXPECT_EQ(array.FromVariant(&c.value), S_OK) << c.what;
        EXPECT_EQ(CodesOf(array), c.codes) << c.what;
        // The caller's array is only read: it is still there and unchanged.
        ASSERT_NE(c.value.parray, nullptr);
        CDWORDArray again;
        EXPECT_EQ(again.FromVariant(&c.value), S_OK);
        EXPECT_EQ(CodesOf(again), c.codes) << c.what;
    }
}

TEST(DWORDArray, FromVariantFollowsAReferenceToAVariant) {
    ComVariant target = MakeStateArray(VT_I4, {1100});
    VARIANT reference;
    VariantInit(&reference);
    // A VT_BYREF VARIANT is followed to its target.
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &target;
    CDWORDArray array;
    EXPECT_EQ(array.FromVariant(&reference), S_OK);
    EXPECT_EQ(CodesOf(array), std::vector<uint32_t>{1100});
}

using DWORDArrayTrace = TraceLogFixture;

TEST_F(DWORDArrayTrace, FromVariantRefusesWhatIsNoStateArray) {
    SetTraceLevel(1);
    ComVariant scalar = ComVariant::FromLong(1202);
    const ComVariant longs = MakeStateArray(VT_I4, {1});
    // A copy of the I4 array whose vt claims BSTR elements.
    const VARIANT mislabelled = Relabelled(longs, VT_ARRAY | VT_BSTR);
    ComVariant nullArray;
    nullArray.vt = VT_ARRAY | VT_I4;
    const ComVariant words = MakeStateArray(VT_I2, {1});
    // Declared I4, holding I2: never read wider than stored.
    const VARIANT wordsAsLongs = Relabelled(words, VT_ARRAY | VT_I4);
    ComVariant texts = MakeStateArray(VT_VARIANT, {1});
    {
        const LONG index = 0;
        ComVariant text = ComVariant::FromBstr(SysAllocString(u"1202"));
        // Puts a text into the array's only VARIANT, which FromVariant then refuses.
        SafeArrayPutElement(texts.parray, &index, &text);
    }
    VARIANT nullReference;
    VariantInit(&nullReference);
    nullReference.vt = VT_BYREF | VT_VARIANT;
    nullReference.pvarVal = nullptr;
    // Two dimensions are the one case refused with E_INVALIDARG rather than kWrongStateArrayType.
    TwoDimensionalArray twoDimensions;

    struct Case {
        const VARIANT* value;
        HRESULT expected;
        const char* what;
    };
    const Case cases[] = {
        {&scalar, kWrongStateArrayType, "not an array"},
        {&mislabelled, kWrongStateArrayType, "an array of texts"},
        {&nullArray, kWrongStateArrayType, "a null array"},
        {&wordsAsLongs, kWrongStateArrayType, "elements other than declared"},
        {&texts, kWrongStateArrayType, "a VARIANT holding text"},
        {&nullReference, kWrongStateArrayType, "a reference to nothing"},
        {&twoDimensions.value, E_INVALIDARG, "two dimensions"},
    };
    for (const Case& c : cases) {
        CDWORDArray array;
        const uint32_t before[] = {9};
        // A code put in beforehand shows that each refusal also empties the array.
        array.Init(before, 1);
        EXPECT_EQ(array.FromVariant(c.value), c.expected) << c.what;
        EXPECT_EQ(array.Count(), 0) << c.what;
    }
    bool traced = false;
    for (const std::string& line : LogLines()) {
        // At least one traced line carries this text together with code 8007070c.
        traced |= TextOf(line) == "CDWORDArray::FromVariant -- Not correct array type!" &&
                  CodeOf(line) == "(8007070c): ";
    }
    EXPECT_TRUE(traced);
}

} // namespace
