/*
 * Exercises the in-memory stream and the property bag with the COM result codes callers depend on.
 * The stream test writes a 4-byte version and a UTF-16 string, seeks back and reads them again. It
 * then checks the short-read status, the position of a clone, a rejected seek and the reported
 * size. The bag test stores typed values and reads them back converted to the type the caller asks
 * for.
 */
#include "platform/com/ComVariant.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/PropertyBag.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStream, ReadsBackWhatWasWrittenAndReportsShortReads) {
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(nullptr, 0));
    const uint32_t version = 0x900;
    ASSERT_EQ(stream->Write(&version, sizeof version, nullptr), S_OK);
    const char16_t text[] = u"abc";
    ASSERT_EQ(stream->Write(text, sizeof text, nullptr), S_OK);

    // The position starts at 99, so the check shows that Seek really wrote the new position.
    uint64_t position = 99;
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position, 0u);
    uint32_t readVersion = 0;
    ULONG read = 0;
    ASSERT_EQ(stream->Read(&readVersion, sizeof readVersion, &read), S_OK);
    EXPECT_EQ(readVersion, 0x900u);
    char16_t buffer[8]{};
    // The buffer holds 16 bytes, but only u"abc" plus its terminator (4 char16_t, 8 bytes)
    // remains. Read therefore returns S_FALSE with read = 8, and the zeroed buffer stays
    // terminated.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_FALSE) << "fewer bytes left than asked";
    EXPECT_EQ(read, sizeof text);
    EXPECT_EQ(std::u16string(buffer), u"abc");

    ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(&clone), S_OK);
    // The short read left the original at its end, so a clone taken now has nothing left to read.
    EXPECT_EQ(clone->Read(buffer, 1, &read), S_FALSE) << "the clone starts at the original's position";
    // A SET seek to -1 asks for a negative absolute position and is refused.
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    STATSTG statistics{};
    ASSERT_EQ(stream->Stat(&statistics, STATFLAG_NONAME), S_OK);
    // The 4-byte version plus the 8-byte string gives 12 bytes.
    EXPECT_EQ(statistics.cbSize, sizeof version + sizeof text);
}

TEST(PropertyBag, ReadsValuesInTheTypeAskedFor) {
    auto bag = PropertyBag::Create();
    ComVariant timeout = ComVariant::FromLong(-250);
    ASSERT_EQ(bag->Write(u"Timeout", &timeout), S_OK);
    ComVariant flag = ComVariant::FromBool(true);
    ASSERT_EQ(bag->Write(u"SendKeyStroke", &flag), S_OK);
    // Names come back in insertion order: sorted, SendKeyStroke would come first.
    EXPECT_EQ(bag->Names(), (std::vector<std::u16string>{u"Timeout", u"SendKeyStroke"}));

    ComVariant asText;
    // Setting vt before Read asks for a conversion, so the long -250 comes back as the text
    // "-250".
    asText.vt = VT_BSTR;
    ASSERT_EQ(bag->Read(u"Timeout", &asText, nullptr), S_OK);
    EXPECT_EQ(std::u16string(asText.bstrVal), u"-250");
    ComVariant asAny;
    // With the type left as constructed, the value comes back in the type it was stored with.
    ASSERT_EQ(bag->Read(u"SendKeyStroke", &asAny, nullptr), S_OK);
    EXPECT_EQ(asAny.vt, VT_BOOL);
    ComVariant missing;
    // The lookup is exact, so a name one letter longer is not found.
    EXPECT_EQ(bag->Read(u"SendKeyStrokes", &missing, nullptr), E_INVALIDARG);
}

} // namespace
