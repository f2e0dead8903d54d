/*
 * Checks the MD5 helpers. Md5Hex gives the digest as 32 upper-case hex digits. The MD5Init,
 * MD5Update and MD5Final sequence, which leaves its digest in the context, must give the same
 * result however the input is split.
 */
#include "foundation/util/Md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string HexOf(const std::string& bytes) {
    return plx::Md5Hex(bytes.data(), bytes.size()).c_str();
}

TEST(Md5, Rfc1321TestSuiteInUpperCase) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [input, digest] : vectors) {
        EXPECT_EQ(HexOf(input), digest) << '"' << input << '"';
    }
    // Null with a length of zero hashes the empty input.
    EXPECT_EQ(plx::Md5Hex(nullptr, 0).GetLength(), 32);
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdateAcrossBlockBoundaries) {
    std::string data;
    for (int i = 0; i < 300; ++i) {
        // i*7 wraps modulo 256 when cast to char, so the bytes cover a wide spread of values.
        data.push_back(static_cast<char>(i * 7));
    }
    // Splits around 55, 56, 63, 64, 65 and 128 put the cut, and the padding, at the edges of the
    // 64-byte blocks.
    for (const std::size_t split : {1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u}) {
        plx::MD5Context context;
        plx::MD5Init(&context);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        plx::MD5Update(&context, bytes, split);
        plx::MD5Update(&context, bytes + split, data.size() - split);
        plx::MD5Final(&context);
        plx::CAStr hex(reinterpret_cast<const char*>(context.digest), 16);
        // ToHex with false must give the same upper-case text as Md5Hex for the comparison to
        // hold.
        hex.ToHex(false);
        EXPECT_STREQ(hex.c_str(), HexOf(data).c_str()) << "split at " << split;
    }
}

TEST(Md5, DigestCoversNulBytes) {
    EXPECT_NE(HexOf(std::string("a\0b", 3)), HexOf("a"));
    EXPECT_EQ(HexOf(std::string(1, '\0')), "93B885ADFE0DA089CDF634904FD59F71");
}

} // namespace
