/*
 * Tests the COM value types: GUID text in both directions, BSTR lengths and null handling, VARIANT
 * conversion and deep copy, and SAFEARRAY checks on type, index, bounds and locking. Conversions
 * are driven by a table. Each Conversion row gives a source variant, a target type, the expected
 * code and the expected value. Text, Short and Unsigned build the sources for which no ComVariant
 * factory is used here.
 */
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Guid.h"
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr GUID kSample{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(Guid, FormatsBracedUpperCaseAndParsesBack) {
    // The text has 38 characters: braces, 32 hex digits and four hyphens, with upper-case digits.
    EXPECT_EQ(GuidToString(kSample), "{0123ABCD-4567-89EF-0123-456789ABCDEF}");
    // Parsing accepts lower-case hex digits.
    EXPECT_EQ(GuidFromString("{0123abcd-4567-89ef-0123-456789abcdef}"), kSample);

    OLECHAR wide[39];
    // The 38 characters plus a NUL make 39, the count StringFromGUID2 returns. A buffer of 38
    // cannot hold the terminator.
    ASSERT_EQ(StringFromGUID2(kSample, wide, 39), 39);
    CLSID parsed{};
    EXPECT_EQ(CLSIDFromString(wide, &parsed), NOERROR);
    EXPECT_EQ(parsed, kSample);
    EXPECT_EQ(StringFromGUID2(kSample, wide, 38), 0) << "a buffer without room for the NUL";
}

TEST(Guid, RejectsMalformedText) {
    // The cases are: empty text, no braces, one digit short, a non-hex digit, an underscore in
    // place of a hyphen, and trailing text.
    for (const char* text :
         {"", "0123ABCD-4567-89EF-0123-456789ABCDEF", "{0123ABCD-4567-89EF-0123-456789ABCDE}",
          "{0123ABCD-4567-89EF-0123-456789ABCDEG}", "{0123ABCD_4567-89EF-0123-456789ABCDEF}",
          "{0123ABCD-4567-89EF-0123-456789ABCDEF}x"}) {
        EXPECT_FALSE(GuidFromString(text)) << text;
        std::u16string wide(text, text + std::char_traits<char>::length(text));
        // clsid starts as a non-null value, so the check below shows that a failed parse sets it
        // to CLSID_NULL.
        CLSID clsid = kSample;
        EXPECT_EQ(CLSIDFromString(wide.c_str(), &clsid), CO_E_CLASSSTRING) << text;
        EXPECT_EQ(clsid, CLSID_NULL);
    }
}

TEST(Bstr, KeepsEmbeddedNulsAndTellsNullFromEmpty) {
    // The literal holds a, NUL, b, NUL and its own terminator. Passing a length of 4 keeps both
    // embedded NULs.
    const char16_t text[] = u"a\0b\0";
    BSTR copy = SysAllocStringLen(text, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 4u);
    // The byte length is twice the character count for two-byte characters: 4 becomes 8.
    EXPECT_EQ(SysStringByteLen(copy), 8u);
    EXPECT_EQ(std::u16string(copy, 4), std::u16string(text, 4));
    EXPECT_EQ(copy[4], 0) << "always NUL-terminated after the counted characters";
    SysFreeString(copy);

    // A null source gives a null BSTR, while an empty source gives a non-null string of length 0.
    // SysStringLen reads null as 0.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    ComBstr empty = ComBstr::Adopt(SysAllocString(u""));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(Bstr, HolderCopiesDeeply) {
    // The explicit length of 3 keeps the embedded NUL that a C string would end at.
    ComBstr original(std::u16string_view(u"x\0y", 3));
    ComBstr copy = original;
    // Different pointers with equal contents show that the copy allocated its own string.
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_EQ(copy.View(), original.View());
    EXPECT_EQ(copy.Length(), 3u);
}

struct Conversion {
    ComVariant source;
    VARTYPE target;
    HRESULT expected;
    LONG number;         // expected value of a numeric or boolean result
    std::u16string text; // expected value of a VT_BSTR result
};

ComVariant Text(std::u16string_view text) {
    return ComVariant::FromBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

ComVariant Short(SHORT value) {
    ComVariant variant;
    variant.vt = VT_I2;
    variant.iVal = value;
    return variant;
}

ComVariant Unsigned(ULONG value) {
    ComVariant variant;
    variant.vt = VT_UI4;
    variant.ulVal = value;
    return variant;
}

TEST(Variant, ChangeTypeConvertsBetweenNumbersBooleansAndText) {
    // The rows test several rules. 40000 does not fit VT_I2, and -1 and 0xFFFFFFFF cannot cross
    // signedness. A nonzero number gives VARIANT_TRUE, and true gives -1. Text is parsed despite
    // surrounding spaces but not with trailing letters. VT_EMPTY becomes 0 or empty text.
    const Conversion cases[] = {
        {ComVariant::FromLong(42), VT_I2, S_OK, 42, u""},
        {ComVariant::FromLong(40000), VT_I2, DISP_E_OVERFLOW, 0, u""},
        {ComVariant::FromLong(-1), VT_UI4, DISP_E_OVERFLOW, 0, u""},
        {Unsigned(0xFFFFFFFFu), VT_I4, DISP_E_OVERFLOW, 0, u""},
        {Short(-7), VT_I4, S_OK, -7, u""},
        {ComVariant::FromLong(5), VT_BOOL, S_OK, VARIANT_TRUE, u""},
        {ComVariant::FromLong(0), VT_BOOL, S_OK, VARIANT_FALSE, u""},
        {ComVariant::FromBool(true), VT_I4, S_OK, -1, u""},
        {Text(u" 1234 "), VT_I4, S_OK, 1234, u""},
        {Text(u"-32768"), VT_I2, S_OK, -32768, u""},
        {Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0, u""},
        {Text(u""), VT_I4, DISP_E_TYPEMISMATCH, 0, u""},
        {Text(u"99999999999"), VT_I4, DISP_E_OVERFLOW, 0, u""},
        {Text(u"TRUE"), VT_BOOL, S_OK, VARIANT_TRUE, u""},
        {Text(u"false"), VT_BOOL, S_OK, VARIANT_FALSE, u""},
        {ComVariant(), VT_I4, S_OK, 0, u""},
        {ComVariant::FromLong(-250), VT_BSTR, S_OK, 0, u"-250"},
        {ComVariant::FromBool(true), VT_BSTR, S_OK, 0, u"-1"},
        {ComVariant(), VT_BSTR, S_OK, 0, u""},
    };
    for (const Conversion& entry : cases) {
        ComVariant result;
        const HRESULT hr = VariantChangeType(&result, &entry.source, 0, entry.target);
        // Set before the asserts, so a failure names the source and target types of its row.
        SCOPED_TRACE(testing::Message() << "from vt " << entry.source.vt << " to vt " << entry.target);
        ASSERT_EQ(hr, entry.expected);
        if (FAILED(hr)) {
            EXPECT_EQ(result.vt, VT_EMPTY) << "a failed conversion leaves the destination alone";
            continue;
        }
        ASSERT_EQ(result.vt, entry.target);
        // Each target type keeps its value in a different member of the union, so the expected
        // value is compared through that member.
        switch (entry.target) {
        case VT_I2:
            EXPECT_EQ(result.iVal, entry.number);
            break;
        case VT_I4:
            EXPECT_EQ(result.lVal, entry.number);
            break;
        case VT_BOOL:
            EXPECT_EQ(result.boolVal, entry.number);
            break;
        case VT_BSTR:
            EXPECT_EQ(std::u16string(result.bstrVal, SysStringLen(result.bstrVal)), entry.text);
            break;
        default:
            FAIL();
        }
    }
}

TEST(Variant, ChangeTypeInPlaceAndThroughReferences) {
    ComVariant value = Text(u"17");
    // Source and destination may be the same variant: the text is replaced by the number in place.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 17);

    ComVariant alpha;
    ComVariant flag = ComVariant::FromBool(false);
    // VARIANT_ALPHABOOL makes a boolean convert to a word. Without the flag, true gives "-1", as
    // in the table above.
    ASSERT_EQ(VariantChangeType(&alpha, &flag, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(alpha.bstrVal), u"False");

    LONG target = 300;
    VARIANT reference;
    VariantInit(&reference);
    // The by-reference variant points at target. The conversion reads through the pointer, and 300
    // fits in VT_I2.
    reference.vt = VT_I4 | VT_BYREF;
    reference.plVal = &target;
    ComVariant converted;
    ASSERT_EQ(VariantChangeType(&converted, &reference, 0, VT_I2), S_OK);
    EXPECT_EQ(converted.iVal, 300);

    ComVariant null;
    null.vt = VT_NULL;
    // VT_NULL does not convert to a number, unlike VT_EMPTY, which the table turns into 0.
    EXPECT_EQ(VariantChangeType(&converted, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(Variant, CopyIsDeepForTextAndArrays) {
    // The embedded NUL checks that the copy goes by length and not up to the first NUL.
    ComVariant text = Text(std::u16string_view(u"a\0b", 3));
    ComVariant copy = text;
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);

    ComVariant array;
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 1;
    // Slot 1 of the two-slot array holds the text. Copying the variant must give a new array from
    // which that text is read back.
    ASSERT_EQ(SafeArrayPutElement(array.parray, &index, &text), S_OK);
    ComVariant arrayCopy = array;
    ASSERT_NE(arrayCopy.parray, array.parray);
    ComVariant element;
    ASSERT_EQ(SafeArrayGetElement(arrayCopy.parray, &index, &element), S_OK);
    EXPECT_EQ(element.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(element.bstrVal, 3), std::u16string(u"a\0b", 3));
}

TEST(SafeArray, ElementAccessChecksTypeIndexAndArray) {
    SAFEARRAY* shorts = SafeArrayCreateVector(VT_I2, 0, 3);
    ASSERT_NE(shorts, nullptr);
    LONG index = 2;
    SHORT value = 1005;
    ASSERT_EQ(SafeArrayPutElement(shorts, &index, &value), S_OK);

    LONG wide = 0x7777;
    // Reading into a wider or variant destination is refused rather than converted.
    EXPECT_EQ(SafeArrayGetElement(shorts, &index, &wide), DISP_E_BADVARTYPE) << "an I2 array read as I4";
    EXPECT_EQ(wide, 0x7777) << "nothing written on a mismatch";
    ComVariant asVariant;
    EXPECT_EQ(SafeArrayGetElement(shorts, &index, &asVariant), DISP_E_BADVARTYPE);
    SHORT back = 0;
    ASSERT_EQ(SafeArrayGetElement(shorts, &index, &back), S_OK);
    EXPECT_EQ(back, 1005);

    LONG outside = 3;
    // A three-element vector with lower bound 0 has valid indexes 0 to 2, so 3 and -1 are both out
    // of range.
    EXPECT_EQ(SafeArrayGetElement(shorts, &outside, &back), DISP_E_BADINDEX);
    LONG before = -1;
    EXPECT_EQ(SafeArrayGetElement(shorts, &before, &back), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(nullptr, &index, &back), E_INVALIDARG);

    LONG lower = -1;
    LONG upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(shorts, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(shorts, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(SafeArrayGetDim(shorts), 1u);
    // The vector has one dimension, so asking for dimension 2 gives DISP_E_BADINDEX.
    EXPECT_EQ(SafeArrayGetLBound(shorts, 2, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr) << "only I2, I4 and VARIANT arrays";

    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(shorts, &data), S_OK);
    // While SafeArrayAccessData holds the lock, destroying the array is refused. After the
    // matching unaccess, it succeeds.
    EXPECT_EQ(SafeArrayDestroy(shorts), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(shorts), S_OK);
    EXPECT_EQ(SafeArrayDestroy(shorts), S_OK);
}

TEST(SafeArray, EmptyVectorHasNoElements) {
    // A zero-element vector with lower bound 0 has upper bound 0 + 0 - 1 = -1, so even index 0 is
    // out of range.
    SAFEARRAY* empty = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(empty, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    LONG index = 0;
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(empty, &index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

} // namespace
