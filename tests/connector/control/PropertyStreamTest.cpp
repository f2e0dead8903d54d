/*
 * Checks the control's binary stream persistence through IPersistStreamInit, byte for byte. A save
 * writes a 32-bit version, then twenty-one values in a fixed order, each as a 16-bit variant type
 * followed by its data. Text is a 32-bit byte count followed by UTF-16 units ending in a zero
 * unit. Loading puts each value with the type the stream names, so streams with other types still
 * load. A veto from a property-notification sink skips that one property, while a malformed stream
 * fails the load and leaves properties already put as they are.
 */
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/PropertyNotifyRecorder.h"
#include "tests/connector/control/StreamBytes.h"

#include "connector/control/PropertyStreamValue.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

using namespace control_test;

// Attach adopts the reference the memory stream is created with, so the ComPtr releases it exactly
// once.
ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    return stream;
}

// Saves into a fresh memory stream and returns its bytes; clearDirty is passed on as the save's
// flag for clearing the dirty mark.
std::vector<BYTE> Saved(CConnector& control, BOOL clearDirty = 1) {
    ComPtr<MemoryStream> stream = MemoryStream::Create();
    EXPECT_EQ(control.Save(stream.Get(), clearDirty), S_OK);
    return stream->Bytes();
}

// The values a control saves before any change (but for the time-out), in stream order.
StreamBytes DefaultStream(int32_t timeout = 1000) {
    StreamBytes bytes;
    // Version 0x900 comes first. Then IOType as a 32-bit long, the serial settings as text, empty
    // Host and Service, and the three handshakes off. Next NoOfBytes 100, the time-out,
    // Timeout_Infinite on, and the delimiter as escape text rather than raw bytes. Last come three
    // flags off, empty Prefix and Postfix, and IsOpen false.
    bytes.U32(0x900)
        .I4(3)
        .Text(u"COM1")
        .Text(u"9600")
        .Text(u"8")
        .Text(u"1")
        .Text(u"N")
        .Text(u"")
        .Text(u"")
        .Bool(false)
        .Bool(false)
        .Bool(false)
        .I4(100)
        .I4(timeout)
        .Bool(true)
        .Text(u"\\x0d\\x0a")
        .Bool(false)
        .Bool(false)
        .Bool(false)
        .Text(u"")
        .Text(u"")
        .Bool(false);
    return bytes;
}

TEST(PropertyStreamTest, ANewControlSavesTheVersionAndTwentyOneTypedValues) {
    ComPtr<CConnector> control = CConnector::Create();
    EXPECT_EQ(Saved(*control.Get()), DefaultStream().Bytes());
}

TEST(PropertyStreamTest, ANegativeTimeoutIsSavedAsItReadsBack) {
    ComPtr<CConnector> control = CConnector::Create();
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Timeout, ComVariant::FromLong(-250)), S_OK);

    // The time-out is written as the signed 32-bit value -250, the same number a read returns.
    EXPECT_EQ(Saved(*control.Get()), DefaultStream(-250).Bytes());
}

TEST(PropertyStreamTest, EveryPersistedPropertyRoundTripsAndTheOthersDoNot) {
    ComPtr<CConnector> source = CConnector::Create();
    IDispatch& from = *source.Get();
    // Moves every persisted property away from its default and also changes DTRDefault, which is
    // not in the stream. Prefix holds an embedded zero and a non-ASCII unit, and Postfix a null
    // BSTR, to show text is carried by its byte count.
    const std::pair<DISPID, ComVariant> changes[] = {
        {VarnexDispId::IOType, ComVariant::FromLong(5)},
        {VarnexDispId::Device, Text(u"/dev/ttyUSB0")},
        {VarnexDispId::Baud, Text(u"115200")},
        {VarnexDispId::Data, Text(u"7")},
        {VarnexDispId::Stop, Text(u"1.5")},
        {VarnexDispId::Parity, Text(u"E")},
        {VarnexDispId::Host, Text(u"127.0.0.1")},
        {VarnexDispId::Service, Text(u"8080#5000")},
        {VarnexDispId::XOnXOff, ComVariant::FromBool(true)},
        {VarnexDispId::RTSCTS, ComVariant::FromBool(true)},
        {VarnexDispId::DTRDSR, ComVariant::FromBool(true)},
        {VarnexDispId::NoOfBytes, ComVariant::FromLong(0)},
        {VarnexDispId::Timeout, ComVariant::FromLong(-500)},
        {VarnexDispId::Timeout_Infinite, ComVariant::FromBool(false)},
        {VarnexDispId::Delimiter, Text(u"\\x03")},
        {VarnexDispId::UseDelimiter, ComVariant::FromBool(true)},
        {VarnexDispId::IncludeDelimiter, ComVariant::FromBool(true)},
        {VarnexDispId::SendKeyStrokes, ComVariant::FromBool(true)},
        {VarnexDispId::Prefix, Text(std::u16string(u"\x02\0\u00e4", 3))},
        {VarnexDispId::Postfix, ComVariant::FromBstr(nullptr)},
        {VarnexDispId::DTRDefault, ComVariant::FromBool(false)},
    };
    for (const auto& [dispid, value] : changes) {
        ASSERT_EQ(Put(from, dispid, value), S_OK) << "DISPID " << dispid;
    }

    ComPtr<CConnector> target = CConnector::Create();
    // The target loads exactly the bytes the source saved.
    ASSERT_EQ(target->Load(StreamOf(Saved(*source.Get())).Get()), S_OK);

    for (const auto& [dispid, value] : changes) {
        // DTRDefault is not saved, so the target keeps its own default, true, rather than the
        // false put on the source.
        const ComVariant expected = dispid == VarnexDispId::DTRDefault ? ComVariant::FromBool(true) : value;
        EXPECT_EQ(Describe(Get(*target.Get(), dispid)), Describe(expected)) << "DISPID " << dispid;
    }
    // GetText confirms that all three units of the prefix survived, the zero included.
    EXPECT_EQ(GetText(*target.Get(), VarnexDispId::Prefix), std::u16string(u"\x02\0\u00e4", 3));
}

TEST(PropertyStreamTest, SavingAndLoadingSettleTheDirtyMark) {
    ComPtr<CConnector> control = CConnector::Create();
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"300")), S_OK);

    // Saving without the clear flag leaves the control dirty; saving with it clears the mark.
    Saved(*control.Get(), 0);
    EXPECT_EQ(control->IsDirty(), S_OK);
    const std::vector<BYTE> bytes = Saved(*control.Get(), 1);
    EXPECT_EQ(control->IsDirty(), S_FALSE);

    // Baud is changed after the save to show that the load replaces it and clears the dirty mark
    // again.
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"600")), S_OK);
    ASSERT_EQ(control->Load(StreamOf(bytes).Get()), S_OK);
    EXPECT_EQ(control->IsDirty(), S_FALSE);
    EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Baud), u"300");
}

TEST(PropertyStreamTest, LoadingPutsWithTheTypeTheStreamNamesAndGoesOnAfterAVeto) {
    // An older writer: version 0x800, IOType as a short, NoOfBytes as text, and a negative size.
    StreamBytes bytes;
    // IOType is written as type 2 with the value 4; the other values follow the current order.
    bytes.U32(0x800).U16(2).U16(4).Text(u"COM2").Text(u"2400").Text(u"7").Text(u"2").Text(u"O");
    // NoOfBytes is text here, -7, where the current format writes a long.
    bytes.Text(u"").Text(u"").Bool(false).Bool(false).Bool(false).Text(u"-7").I4(250).Bool(true);
    // Prefix is a null text, and IsOpen is written true yet reads false after the load.
    bytes.Text(u"\\r").Bool(true).Bool(false).Bool(false).NullText().Text(u"!").Bool(true);

    ComPtr<CConnector> control = CConnector::Create();
    ComPtr<PropertyNotifyRecorder> sink = PropertyNotifyRecorder::Create();
    // The sink answers S_FALSE when asked about Baud, so the load must skip Baud and go on.
    sink->vetoed = VarnexDispId::Baud;
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);

    // The load succeeds despite the veto.
    ASSERT_EQ(control->Load(StreamOf(bytes.Bytes()).Get()), S_OK);

    IDispatch& loaded = *control.Get();
    // The short 4 is put and read back as the long 4.
    EXPECT_EQ(GetLong(loaded, VarnexDispId::IOType), 4);
    EXPECT_EQ(GetText(loaded, VarnexDispId::Device), u"COM2");
    EXPECT_EQ(GetText(loaded, VarnexDispId::Baud), u"9600"); // vetoed
    EXPECT_EQ(GetText(loaded, VarnexDispId::Parity), u"O");
    // The count -7 ends as 0.
    EXPECT_EQ(GetLong(loaded, VarnexDispId::NoOfBytes), 0);
    // The null text is put as a null BSTR: type 8 with no string.
    EXPECT_EQ(Describe(Get(loaded, VarnexDispId::Prefix)), "8:(null)");
    EXPECT_EQ(GetText(loaded, VarnexDispId::Postfix), u"!");
    EXPECT_EQ(Describe(Get(loaded, VarnexDispId::IsOpen)), Describe(ComVariant::FromBool(false)));
}

// One malformed stream and the IOType expected after its failed load: 3 is the default, 5 means
// the value put before the failure stays.
struct MalformedCase {
    const char* name;
    std::vector<BYTE> bytes;
    LONG ioTypeAfter; // properties put before the failure keep their values
};

// A valid start: the version, then IOType 5.
StreamBytes Start() {
    StreamBytes bytes;
    // Version 0x900 and IOType 5 load and are put before any failing part.
    bytes.U32(0x900).I4(5);
    return bytes;
}

TEST(PropertyStreamTest, AMalformedStreamFailsTheLoadWithoutOverreaching) {
    // 0x901 is newer than the reader accepts. A type 8 text needs an even byte count of at least
    // two that ends in a zero unit and fits both the stream and kMaxStreamTextBytes. Types 5 and
    // 0x2003 are refused, and text for IOType that is no number is refused when put, before IOType
    // changes.
    const MalformedCase cases[] = {
        {"newer version", StreamBytes().U32(0x901).I4(5).Bytes(), 3},
        {"empty stream", {}, 3},
        {"cut inside the version", StreamBytes().U16(0x900).Bytes(), 3},
        {"cut after the first value", Start().Bytes(), 5},
        {"cut inside a type", Start().Raw({0x08}).Bytes(), 5},
        {"cut inside a number", StreamBytes().U32(0x900).U16(3).U16(5).Bytes(), 3},
        {"cut inside a byte count", Start().U16(8).U16(4).Bytes(), 5},
        {"odd byte count", Start().U16(8).U32(3).Raw({'A', 0, 0}).Bytes(), 5},
        {"count of one byte", Start().U16(8).U32(1).Raw({0}).Bytes(), 5},
        {"no terminator", Start().U16(8).U32(4).Raw({'A', 0, 'B', 0}).Bytes(), 5},
        {"count beyond the stream", Start().U16(8).U32(100).Raw({'A', 0, 0, 0}).Bytes(), 5},
        {"huge count", Start().U16(8).U32(0xFFFFFFFE).Raw({'A', 0, 0, 0}).Bytes(), 5},
        {"count above the limit", Start().U16(8).U32(kMaxStreamTextBytes + 2).Raw({0, 0}).Bytes(), 5},
        {"unknown type", Start().U16(5).U32(0).U32(0).Bytes(), 5},
        {"array type", Start().U16(0x2003).U32(0).Bytes(), 5},
        {"text that is no number", StreamBytes().U32(0x900).Text(u"five").Bytes(), 3},
    };
    for (const MalformedCase& c : cases) {
        ComPtr<CConnector> control = CConnector::Create();
        // Each case needs a fresh control, since a failed load keeps what it already put.
        EXPECT_EQ(control->Load(StreamOf(c.bytes).Get()), E_FAIL) << c.name;
        EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::IOType), c.ioTypeAfter) << c.name;
        // No case reaches Device, so it keeps COM1.
        EXPECT_EQ(GetText(*control.Get(), VarnexDispId::Device), u"COM1") << c.name;
    }
}

} // namespace
