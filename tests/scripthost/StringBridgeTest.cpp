/*
 * Checks StringBridge, which converts between narrow text and engine strings, and the UTF-16
 * escapes it uses. In escaped form a NUL character is written as backslash-zero and a backslash is
 * doubled, so NULs survive the trip both ways. The plain form converts text as it stands and ends
 * at the first NUL. The helpers read engine strings, CWStr and CAStr by their full lengths, so
 * embedded NULs are compared too.
 */
#include "scripthost/StringBridge.h"
#include "scripthost/ScopedJSString.h"
#include "scripthost/Utf16Escapes.h"

#include "foundation/strings/WStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace scripthost_test {
namespace {

std::u16string UnitsOf(JSStringRef string) {
    // The string is sized from JSStringGetLength and filled with a raw copy of that many 16-bit
    // units, which relies on JSChar and char16_t having the same size.
    std::u16string units(JSStringGetLength(string), u'\0');
    std::memcpy(units.data(), JSStringGetCharactersPtr(string), units.size() * sizeof(char16_t));
    return units;
}

std::u16string UnitsOf(const plx::CWStr& text) {
    return std::u16string(text.c_str(), static_cast<size_t>(text.GetLength()));
}

std::string BytesOf(const plx::CAStr& text) {
    return std::string(text.c_str(), static_cast<size_t>(text.GetLength()));
}

// Builds an engine string from exact units, NULs included, without going through the narrow
// conversion being tested.
CScopedJSString EngineString(const std::u16string& units) {
    std::vector<JSChar> characters(units.begin(), units.end());
    return CScopedJSString(JSStringCreateWithCharacters(characters.data(), characters.size()));
}

TEST(StringBridgeTest, TheEscapedFormCarriesNulCharactersIntoTheEngineAndBack) {
    // With unescaping on, the four bytes a, backslash, 0, b become three units: a, NUL, b.
    const CScopedJSString string(CreateJSStringFromNarrow("a\\0b", true));
    EXPECT_EQ(UnitsOf(string.Get()), (std::u16string{u'a', u'\0', u'b'}));

    plx::CAStr escaped;
    CopyJSStringToAStr(string.Get(), escaped);
    EXPECT_EQ(BytesOf(escaped), "a\\0b");

    plx::CAStr plain;
    // The plain copy stops at the NUL and returns the target's text, here of length 1.
    EXPECT_STREQ(CopyJSStringToAStrPlain(string.Get(), plain), "a");
    EXPECT_EQ(plain.GetLength(), 1);
}

TEST(StringBridgeTest, EscapingRoundTripsBackslashesAndNulCharacters) {
    const std::u16string original{u'\\', u'\0', u'0', u'\\', u'\\', u'x', u'\0'};
    const CScopedJSString string = EngineString(original);
    plx::CAStr escaped;
    CopyJSStringToAStr(string.Get(), escaped);
    // Traced: the backslash becomes two backslashes, the NUL becomes backslash-zero, the digit 0
    // stays, the two backslashes become four, x stays, and the final NUL becomes backslash-zero.
    EXPECT_EQ(BytesOf(escaped), "\\\\\\00\\\\\\\\x\\0");

    const CScopedJSString back(CreateJSStringFromNarrow(escaped.c_str(), true));
    EXPECT_EQ(UnitsOf(back.Get()), original);
}

TEST(StringBridgeTest, WithoutUnescapingBackslashesStayAsTheyAre) {
    const CScopedJSString string(CreateJSStringFromNarrowPlain("a\\0b\\\\"));
    EXPECT_EQ(UnitsOf(string.Get()), u"a\\0b\\\\");
    // A null pointer gives a null string, not an empty one.
    EXPECT_EQ(CreateJSStringFromNarrowPlain(nullptr), nullptr);
}

TEST(StringBridgeTest, TextCrossesInTheAnsiCodePage) {
    // 0xE4 is a-umlaut and 0x80 the euro sign in the default ANSI code page.
    const CScopedJSString string(CreateJSStringFromNarrowPlain("\xE4\x80"));
    EXPECT_EQ(UnitsOf(string.Get()), u"\u00E4\u20AC");
    plx::CAStr back;
    CopyJSStringToAStrPlain(string.Get(), back);
    EXPECT_EQ(BytesOf(back), "\xE4\x80");
}

TEST(StringBridgeTest, AnEmptyEngineStringGivesAnEmptyText) {
    const CScopedJSString empty = EngineString(u"");
    // The targets start non-empty, so the test shows that both copies replace earlier contents.
    plx::CAStr escaped("old");
    plx::CAStr plain("old");
    EXPECT_STREQ(CopyJSStringToAStr(empty.Get(), escaped), "");
    EXPECT_STREQ(CopyJSStringToAStrPlain(empty.Get(), plain), "");
    EXPECT_EQ(escaped.GetLength(), 0);
    EXPECT_EQ(plain.GetLength(), 0);
}

TEST(StringBridgeTest, ValuesConvertThroughTheirStringForm) {
    const JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    plx::CAStr text("untouched");
    // A null value gives nullptr and leaves the target as it was.
    EXPECT_EQ(CopyJSValueToAStr(context, nullptr, text), nullptr);
    EXPECT_STREQ(text.c_str(), "untouched");

    EXPECT_STREQ(CopyJSValueToAStrPlain(context, JSValueMakeNumber(context, 42), text), "42");
    EXPECT_STREQ(CopyJSValueToAStrPlain(context, JSValueMakeNull(context), text), "null");
    const CScopedJSString withNul = EngineString(std::u16string{u'x', u'\0', u'\\'});
    const JSValueRef value = JSValueMakeString(context, withNul.Get());
    // x, NUL, backslash comes out escaped as x, backslash-zero, two backslashes.
    EXPECT_EQ(BytesOf(plx::CAStr(CopyJSValueToAStr(context, value, text))), "x\\0\\\\");
    EXPECT_STREQ(CopyJSValueToAStrPlain(context, value, text), "x");
    JSGlobalContextRelease(context);
}

struct UnescapeCase {
    std::u16string escaped;
    std::u16string unescaped;
};

TEST(Utf16EscapesTest, UnescapeDecodesOnlyBackslashZeroAndDoubledBackslashes) {
    // Only backslash-zero and a doubled backslash are decoded, pairing from the left. A
    // backslash-n or a lone trailing backslash stays as it is, and a doubled backslash followed by
    // 0 gives a backslash and the digit.
    const UnescapeCase cases[] = {
        {u"a\\nb", u"a\\nb"},
        {u"end\\", u"end\\"},
        {u"\\\\", u"\\"},
        {u"\\\\0", u"\\0"},
        {u"\\\\\\0", std::u16string{u'\\', u'\0'}},
        {u"\\0\\0", std::u16string{u'\0', u'\0'}},
        {u"", u""},
    };
    for (const UnescapeCase& test : cases) {
        plx::CWStr text;
        text.Assign(test.escaped.data(), static_cast<int>(test.escaped.size()));
        UnescapeNulAndBackslash(text);
        EXPECT_EQ(UnitsOf(text), test.unescaped);
    }
}

TEST(Utf16EscapesTest, EscapeDoublesBackslashesAndSpellsOutNulCharacters) {
    const std::u16string source{u'a', u'\0', u'\\', u'b'};
    plx::CWStr escaped;
    EscapeNulAndBackslash(escaped, source.data(), source.size());
    EXPECT_EQ(UnitsOf(escaped), u"a\\0\\\\b");
    // Escape replaces the target's contents, so an empty source with a null pointer leaves it
    // empty.
    EscapeNulAndBackslash(escaped, nullptr, 0);
    EXPECT_EQ(escaped.GetLength(), 0);
}

} // namespace
} // namespace scripthost_test
