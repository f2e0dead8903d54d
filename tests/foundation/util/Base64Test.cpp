/*
 * Checks Base64Encode and Base64Decode, which write into a CAStr and return its text. The tests
 * use standard vectors, lenient input, every byte value and input that aliases the output. The
 * block helpers are checked too, for one group of three bytes and one group of four sextets.
 */
#include "foundation/util/Base64.h"
#include "tests/foundation/strings/StringContents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using string_test::Bytes;

// Encodes the bytes and checks that the returned pointer is out's own buffer.
std::string Encode(const std::string& bytes) {
    plx::CAStr out;
    const char* text = plx::Base64Encode(bytes.data(), static_cast<int>(bytes.size()), out);
    EXPECT_EQ(text, out.c_str());
    return Bytes(out);
}

std::string Decode(const char* text) {
    plx::CAStr out;
    const char* result = plx::Base64Decode(text, out);
    EXPECT_EQ(result, out.c_str());
    return Bytes(out);
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Encode(plain), encoded);
        EXPECT_EQ(Decode(encoded), plain);
    }
}

// Characters outside the alphabet, '=' included, are skipped wherever they appear. A trailing
// group yields only whole bytes: two sextets give one byte, three give two, and one gives none.
// Null and empty input both give an empty text.
TEST(Base64, DecodingSkipsForeignCharactersAndShortTails) {
    const std::pair<const char*, std::string> cases[] = {
        {"YW Jj", "abc"},
        {"YWJj==", "abc"},
        {"YQ", "a"},
        {"Y", ""},
        {"YWI", "ab"},
        {"\r\nY W\tJ\nj", "abc"},
        {"=Y=Q=", "a"},
        {"!!!", ""},
        {nullptr, ""},
        {"", ""},
        {"AA==", std::string(1, '\0')},
        {"AAAA", std::string(3, '\0')},
        {"Y\xC3\xA4Q", "a"},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(Decode(text), plain) << (text ? text : "(null)");
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    // The lengths are 0, 37, and so on up to 222, each taking the last bytes of all 256 values.
    // Each encodes to four characters per started group of three; for example, 37 bytes make 13
    // groups and so 52 characters.
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const std::string part = all.substr(256 - length);
        const std::string encoded = Encode(part);
        EXPECT_EQ(encoded.size(), (part.size() + 2) / 3 * 4);
        EXPECT_EQ(Decode(encoded.c_str()), part);
    }
}

TEST(Base64, OutputIsEmptiedFirstAndMayAliasTheInput) {
    plx::CAStr out("previous text");
    plx::Base64Encode("", 0, out);
    EXPECT_TRUE(out.IsEmpty());
    plx::CAStr same("YWJj");
    // Input and output are the same string, and the result shows the input is read before out is
    // emptied.
    plx::Base64Decode(same.c_str(), same);
    EXPECT_EQ(Bytes(same), "abc");
    plx::Base64Encode(same.c_str(), same.GetLength(), same);
    EXPECT_EQ(Bytes(same), "YWJj");
}

TEST(Base64, BlockHelpers) {
    char out[4];
    const uint8_t two[] = {'a', 'b'};
    plx::Base64EncodeBlock(two, 2, out);
    EXPECT_EQ(std::string(out, 4), "YWI=");
    // These are the alphabet positions of "YWJj", which decode to "abc" as in the vectors above.
    const uint8_t sextets[] = {24, 22, 9, 35};
    uint8_t bytes[3];
    plx::Base64DecodeBlock(sextets, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "abc");
}

} // namespace
