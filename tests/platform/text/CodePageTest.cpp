/*
 * Tests code page conversion between byte strings and UTF-16. It covers the optional-returning
 * MultiByteToUtf16 and Utf16ToMultiByte, and the Windows-shaped MultiByteToWideChar and
 * WideCharToMultiByte with their buffer, flag and last-error rules. It also covers IsValidCodePage
 * and the process ANSI code page used by AnsiToUtf8 and its companions. Malformed bytes decode to
 * U+FFFD, characters the target lacks encode as '?' or a given default, and unknown code page
 * numbers fail with ERROR_INVALID_PARAMETER. Windows-1252 is checked byte by byte against glibc's
 * iconv converter.
 */
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/AnsiText.h"
#include "platform/text/CodePageConversion.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace platform {
namespace {

std::string AllBytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

// One byte through glibc's own CP1252, which refuses the five bytes Windows-1252 leaves undefined.
std::optional<char16_t> GlibcCp1252(char byte) {
    const iconv_t descriptor = iconv_open("UTF-16LE", "CP1252");
    char16_t unit = 0;
    char* in = &byte;
    char* out = reinterpret_cast<char*>(&unit);
    size_t inLeft = 1;
    size_t outLeft = sizeof unit;
    // One input byte and room for one UTF-16 unit; iconv returns (size_t)-1 for a byte it cannot
    // convert, which becomes nullopt.
    const size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
    iconv_close(descriptor);
    return result == static_cast<size_t>(-1) ? std::nullopt : std::optional<char16_t>(unit);
}

TEST(Cp1252, EveryByteRoundTripsAndMatchesWindows) {
    const std::string bytes = AllBytes();
    const auto text = MultiByteToUtf16(CP_WINDOWS_1252, bytes);
    ASSERT_TRUE(text.has_value());
    // Each of the 256 bytes decodes to exactly one UTF-16 unit, and encoding them gives the same
    // bytes back.
    ASSERT_EQ(text->size(), 256u);
    EXPECT_EQ(Utf16ToMultiByte(CP_WINDOWS_1252, *text), bytes);

    const std::string holes = "\x81\x8D\x8F\x90\x9D";
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char16_t unit = (*text)[static_cast<size_t>(byte)];
        // The five holes decode to the unit with the byte's own value; every other byte must agree
        // with glibc.
        if (holes.find(static_cast<char>(byte)) != std::string::npos) {
            EXPECT_EQ(unit, static_cast<char16_t>(byte)) << "undefined bytes map to U+0081 ... as on Windows";
        } else {
            EXPECT_EQ(GlibcCp1252(static_cast<char>(byte)), unit);
        }
    }
}

TEST(Cp1252, MissingCharactersBecomeTheDefaultCharacter) {
    bool usedDefault = false;
    // The input is 'a', a CJK character, a surrogate pair, a lone low surrogate and the euro sign.
    // The three middle characters have no CP1252 byte, with the pair counting as one, so each
    // becomes '?', and the euro sign becomes 0x80.
    const std::u16string text = u"a\u4E2D\U0001F600\xDC00\u20AC";
    char out[16] = {};
    const int length = WideCharToMultiByte(CP_WINDOWS_1252, 0, text.data(), static_cast<int>(text.size()),
                                           out, sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), "a???\x80");
    EXPECT_TRUE(usedDefault);

    const int withOwnDefault =
        WideCharToMultiByte(CP_WINDOWS_1252, 0, text.data(), 2, out, sizeof out, "#", &usedDefault);
    EXPECT_EQ(std::string(out, static_cast<size_t>(withOwnDefault)), "a#");
}

struct DecodeCase {
    uint32_t codePage;
    std::string bytes;
    std::u16string text;
};

TEST(CodePages, DecodeSubstitutingBadInput) {
    // In code page 932, lead byte 0x82 followed by a space has no valid trail, so it becomes
    // U+FFFD and the space and Z decode on their own. In UTF-8, 0xC3 expects a continuation but
    // meets B, so it becomes U+FFFD and B stays; a cut three-byte sequence gives a single U+FFFD.
    const DecodeCase cases[] = {
        {437, "\x80\xE1\xB0", u"\u00C7\u00DF\u2591"},
        {850, "\x9B\xD5", u"\u00F8\u0131"},
        {932, "A\x82\xA0\x83\x41", u"A\u3042\u30A2"},
        {932, "\x82\xA0\x82", u"\u3042\uFFFD"}, // cut in the middle of a character
        {932, "\x82\x20Z", u"\uFFFD Z"},        // a lead byte without its trail byte
        {65001, "\xC3\xA4", u"\u00E4"},
        {65001,
         "A\xC3"
         "B\xFF",
         u"A\uFFFDB\uFFFD"},
        {65001, "A\xE2\x82", u"A\uFFFD"},
        {1251, "\xC0\xFF", u"\u0410\u044F"},
        {28605, "\xA4", u"\u20AC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(MultiByteToUtf16(c.codePage, c.bytes), c.text);
    }
}

struct EncodeCase {
    uint32_t codePage;
    std::u16string text;
    std::string bytes;
};

TEST(CodePages, EncodeSubstitutingMissingCharacters) {
    // The UTF-8 lone surrogate becomes EF BF BD, the encoding of U+FFFD; in code page 850 the
    // surrogate pair becomes one '?', not two.
    const EncodeCase cases[] = {
        {65001, u"\u00E4", "\xC3\xA4"},
        {65001, u"a\xD800z", "a\xEF\xBF\xBDz"}, // a lone surrogate
        {65001, u"\U0001F600", "\xF0\x9F\x98\x80"},
        {1252, u"\u00E4", "\xE4"},
        {437, u"\u00C7\u20AC", "\x80?"},
        {850, u"\u0131\U0001F600x", "\xD5?x"},
        {932, u"\u3042\u00E4", "\x82\xA0?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(Utf16ToMultiByte(c.codePage, c.text), c.bytes);
    }
}

TEST(CodePages, EveryValidNumberConverts) {
    int valid = 0;
    // Scans every 16-bit number; each one IsValidCodePage accepts must pass ASCII letters and
    // digits through unchanged in both directions.
    for (uint32_t codePage = 0; codePage <= 0xFFFF; ++codePage) {
        if (!IsValidCodePage(codePage)) {
            continue;
        }
        ++valid;
        EXPECT_EQ(MultiByteToUtf16(codePage, "Az09"), u"Az09") << codePage;
        EXPECT_EQ(Utf16ToMultiByte(codePage, u"Az09"), "Az09") << codePage;
    }
    // The count makes sure the scan accepted enough code pages for the loop to have checked
    // something.
    EXPECT_GT(valid, 20);
}

TEST(CodePages, UnknownNumbersFailWithInvalidParameter) {
    // Both the optional-returning call and the Windows-shaped call must reject each number and set
    // the same error.
    for (const uint32_t codePage : {2u, 42u, 1200u, 12345u, 65000u, 70000u}) {
        SCOPED_TRACE(codePage);
        SetLastError(0);
        EXPECT_FALSE(MultiByteToUtf16(codePage, "x").has_value());
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        char16_t wide[4];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, "x", 1, wide, 4), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(WindowsShapedConversions, FollowTheWindowsBufferConventions) {
    char16_t wide[8] = {};
    // Length -1 reads up to the NUL, and a null buffer of size 0 asks only for the needed size: ä,
    // z and the NUL give 3 units.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA4z", -1, nullptr, 0), 3) << "size with the NUL";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA4z", -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u00E4z\0", 3));

    SetLastError(0);
    // Six characters do not fit in five units, so the call returns 0 and reports a buffer that is
    // too small.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, wide, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    SetLastError(0);
    // With MB_ERR_INVALID_CHARS the 0xFF byte fails the call; without the flag it becomes U+FFFD,
    // giving 2 units.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2);

    // A length of 0, or a negative length other than -1, is rejected.
    for (const int badLength : {0, -2}) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", badLength, wide, 8), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    char narrow[8] = {};
    const char16_t lone[] = {u'a', 0xD800};
    // Without a flag the lone surrogate becomes the three bytes of U+FFFD, so 'a' plus three bytes
    // makes 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, narrow, 8, nullptr, nullptr), 4);
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 2, narrow, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    bool usedDefault = false;
    SetLastError(0);
    // For UTF-8, passing a usedDefault pointer fails the whole call, though the same call without
    // it succeeds.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, narrow, 8, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "UTF-8 takes no default character, as on Windows";
}

TEST(AnsiCodePage, SettingComesFromTheEnvironment) {
    // Only numbers accepted as ANSI code pages are taken from the environment; unset, empty,
    // 65001, 54936, 0, unknown numbers and trailing characters all give 1252.
    const std::pair<std::optional<std::string>, uint32_t> cases[] = {
        {std::nullopt, 1252}, {"1252", 1252}, {"1251", 1251},  {"932", 932},    {"437", 437}, {"65001", 1252},
        {"54936", 1252},      {"0", 1252},    {"12345", 1252}, {"1251x", 1252}, {"", 1252},
    };
    for (const auto& [setting, expected] : cases) {
        const testing_support::ScopedEnv env("DRAVIK_ACP", setting);
        EXPECT_EQ(AnsiCodePageFromEnvironment(), expected) << setting.value_or("(unset)");
    }
}

TEST(AnsiCodePage, ConvertsAtTheLinuxBoundary) {
    // The process default is 1252 here: 0x80 is the euro sign, and hole 0x81 maps to U+0081, whose
    // UTF-8 form is C2 81.
    ASSERT_EQ(AnsiCodePage(), CP_WINDOWS_1252);
    EXPECT_EQ(AnsiToUtf8("A\xE4\x80\x81"), "A\xC3\xA4\xE2\x82\xAC\xC2\x81");
    EXPECT_EQ(Utf8ToAnsi("A\xC3\xA4\xE2\x82\xAC\xC2\x81"), "A\xE4\x80\x81");
    // The CJK character has no 1252 byte, and the invalid 0xFF decodes to a replacement; each
    // becomes '?'.
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD\xFF"), "??");
    // All 256 bytes, holes included, survive the round trip through UTF-8.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(AllBytes())), AllBytes());
    EXPECT_EQ(AnsiToUtf16("\x80"), u"\u20AC");
    EXPECT_EQ(Utf16ToAnsi(u"\u20AC\u4E2D"), "\x80?");
}

TEST(AnsiCodePage, CanBeChangedForTheProcessToQualifyingCodePages) {
    // SetAnsiCodePage changes the process-wide code page that CP_ACP and the Ansi helpers use; in
    // 1251, byte 0xC0 is U+0410.
    ASSERT_TRUE(SetAnsiCodePage(1251));
    EXPECT_EQ(MultiByteToUtf16(CP_ACP, "\xC0"), u"\u0410");
    EXPECT_EQ(AnsiToUtf8("\xC0"), "\xD0\x90");
    SetLastError(0);
    // Neither CP_UTF8 nor CP_ACP itself qualifies, and a refused change leaves 1251 in place.
    EXPECT_FALSE(SetAnsiCodePage(CP_UTF8));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetAnsiCodePage(CP_ACP));
    EXPECT_EQ(AnsiCodePage(), 1251u);
    // Restores 1252 so that later tests in the process see the default.
    ASSERT_TRUE(SetAnsiCodePage(CP_WINDOWS_1252));
}

} // namespace
} // namespace platform
