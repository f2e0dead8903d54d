/*
 * Pins plx::ScrambleText and plx::UnscrambleText with fixed outputs, a round trip over many bytes
 * and keys, and the rule that the plain text ends at its first NUL. The helpers return
 * std::string; Unscramble copies GetLength() bytes, so NULs inside an unscrambled result would
 * still show.
 */
#include "foundation/util/TextScrambler.h"
#include "foundation/util/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Scramble(const char* plain, const char* key) {
    plx::CAStr out;
    plx::ScrambleText(plain, key, out);
    return out.c_str();
}

std::string Unscramble(const char* text, const char* key) {
    plx::CAStr out;
    plx::UnscrambleText(text, key, out);
    return std::string(out.c_str(), static_cast<std::size_t>(out.GetLength()));
}

TEST(TextScrambler, KnownVectors) {
    EXPECT_STREQ(plx::Md5Hex("k", 1).c_str(), "8CE4B16B22B58894AA86C421E8759DF3");
    EXPECT_EQ(Scramble("abc", "k"), "WSEm");
    // The plain text equals the first three characters of the key's Md5Hex checked just above, and
    // that input must scramble to "AAAA".
    EXPECT_EQ(Scramble("8CE", "k"), "AAAA");
    EXPECT_EQ(Unscramble("AAAA", "k"), "8CE") << "three NUL bytes in the middle step survive";
    EXPECT_EQ(Scramble("Gr\xF6\xDF"
                       "e",
                       "pw"),
              "fzSz6yY=")
        << "Windows-1252 bytes";
    EXPECT_EQ(Scramble("Gr\xC3\xB6\xC3\x9F"
                       "e",
                       "pw"),
              "fzSGgoCuVA==")
        << "the same word in UTF-8 scrambles differently";
    EXPECT_EQ(Scramble("", "k"), "");
    EXPECT_EQ(Scramble(nullptr, "k"), "");
}

TEST(TextScrambler, RoundTripsAcrossTheKeystreamPeriod) {
    std::string plain;
    for (int i = 1; i < 100; ++i) {
        // i * 37 % 255 + 1 keeps every byte in 1..255, so no NUL cuts the text short; the 99 bytes
        // run far past the shorter keys.
        plain.push_back(static_cast<char>(i * 37 % 255 + 1));
    }
    for (const char* key : {"", "k", "a rather longer document password with blanks", "p\xE4ss"}) {
        const std::string scrambled = Scramble(plain.c_str(), key);
        EXPECT_EQ(
            scrambled.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        EXPECT_EQ(Unscramble(scrambled.c_str(), key), plain) << key;
    }
    EXPECT_NE(Unscramble(Scramble("secret", "right").c_str(), "wrong"), "secret");
}

TEST(TextScrambler, TextStopsAtItsFirstNul) {
    EXPECT_EQ(Scramble("ab\0cd", "k"), Scramble("ab", "k"));
}

} // namespace
