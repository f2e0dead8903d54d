/*
 * Checks the connector control's properties through IDispatch: the default each property has on a
 * new control, and how a put runs the property-change protocol with the container. Before each
 * test, the fixture creates a CConnector and advises a recording IPropertyNotifySink on it. The
 * sink's requested and changed lists then show which DISPIDs asked for permission and which
 * announced a change. Its vetoed field lets a test refuse one DISPID. Some tests use a standalone
 * CConnectorProperties to reach the derived timeout and flag accessors directly.
 */
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/PropertyNotifyRecorder.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"

#include <gtest/gtest.h>

namespace {

using namespace control_test;
using namespace std::string_view_literals;

// One row of the default table: a property and the variant a fresh control must return for it.
// Rows are compared through Describe, so a wrong variant type fails as well as a wrong value.
struct DefaultCase {
    DISPID dispid;
    ComVariant expected;
};

class ConnectorPropertiesTest : public testing::Test {
protected:
    // ASSERT stops the test if the connection point is missing or Advise fails; otherwise the sink
    // would record nothing and the protocol checks below would fail for a misleading reason.
    void SetUp() override {
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
        ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    }

    // Hands the control to Get, Put and GetText as plain IDispatch, so every check goes through
    // the dispatch path a script host uses.
    IDispatch& Control() { return *control.Get(); }

    // Members are built in declaration order, so each test starts with a new control and a new
    // sink: recorded DISPIDs are empty and the dirty flag is clear.
    ComPtr<CConnector> control = CConnector::Create();
    ComPtr<PropertyNotifyRecorder> sink = PropertyNotifyRecorder::Create();
    // Set by Advise in SetUp; zero until then.
    DWORD cookie = 0;
};

// Reading every property of a new control gives its default and leaves the control clean.
TEST_F(ConnectorPropertiesTest, ANewControlReportsTheDefaultOfEveryProperty) {
    const DefaultCase cases[] = {
        {VarnexDispId::IOType, ComVariant::FromLong(3)},
        {VarnexDispId::Device, Text(u"COM1")},
        {VarnexDispId::Baud, Text(u"9600")},
        {VarnexDispId::Data, Text(u"8")},
        {VarnexDispId::Stop, Text(u"1")},
        {VarnexDispId::Parity, Text(u"N")},
        {VarnexDispId::Host, Text(u"")},
        {VarnexDispId::Service, Text(u"")},
        {VarnexDispId::XOnXOff, ComVariant::FromBool(false)},
        {VarnexDispId::RTSCTS, ComVariant::FromBool(false)},
        {VarnexDispId::DTRDSR, ComVariant::FromBool(false)},
        {VarnexDispId::NoOfBytes, ComVariant::FromLong(100)},
        {VarnexDispId::Timeout, ComVariant::FromLong(1000)},
        {VarnexDispId::Timeout_Infinite, ComVariant::FromBool(true)},
        {VarnexDispId::Delimiter, Text(u"\\x0d\\x0a")},
        {VarnexDispId::UseDelimiter, ComVariant::FromBool(false)},
        {VarnexDispId::IncludeDelimiter, ComVariant::FromBool(false)},
        {VarnexDispId::SendKeyStrokes, ComVariant::FromBool(false)},
        {VarnexDispId::IsOpen, ComVariant::FromBool(false)},
        {VarnexDispId::Prefix, Text(u"")},
        {VarnexDispId::Postfix, Text(u"")},
        {VarnexDispId::DTRDefault, ComVariant::FromBool(true)},
        {VarnexDispId::RTSDefault, ComVariant::FromBool(true)},
    };
    // Each mismatch names its DISPID, so the failing table row can be found.
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(Describe(Get(Control(), c.dispid)), Describe(c.expected)) << "DISPID " << c.dispid;
    }
    // The delimiter default is stored as escape text, four characters per escape and eight in all,
    // rather than as two converted bytes.
    EXPECT_EQ(GetText(Control(), VarnexDispId::Delimiter).size(), 8u);
    EXPECT_EQ(control->IsDirty(), S_FALSE);
    LONG bytesRead = 0;
    // Before any read the count is -1, which tells "never read" apart from a read that returned
    // zero bytes.
    EXPECT_EQ(control->GetNoOfBytesRead(&bytesRead), S_OK);
    EXPECT_EQ(bytesRead, -1);
}

// A successful put asks the sink first (OnRequestEdit), stores the value, marks the control dirty
// and then announces the change (OnChanged). Each list holds exactly the one DISPID.
TEST_F(ConnectorPropertiesTest, APutAsksTheContainerStoresMarksDirtyAndNotifies) {
    EXPECT_EQ(Put(Control(), VarnexDispId::Host, Text(u"scanner.local")), S_OK);

    EXPECT_EQ(GetText(Control(), VarnexDispId::Host), u"scanner.local");
    EXPECT_EQ(sink->requested, std::vector<DISPID>{VarnexDispId::Host});
    EXPECT_EQ(sink->changed, std::vector<DISPID>{VarnexDispId::Host});
    EXPECT_EQ(control->IsDirty(), S_OK);
}

TEST_F(ConnectorPropertiesTest, AVetoedPutReturnsSFalseAndChangesNothing) {
    // The sink refuses only Baud. The put must then report S_FALSE, keep the 9600 default, send no
    // OnChanged and leave the control clean.
    sink->vetoed = VarnexDispId::Baud;

    EXPECT_EQ(Put(Control(), VarnexDispId::Baud, Text(u"115200")), S_FALSE);

    EXPECT_EQ(GetText(Control(), VarnexDispId::Baud), u"9600");
    EXPECT_EQ(sink->requested, std::vector<DISPID>{VarnexDispId::Baud});
    EXPECT_TRUE(sink->changed.empty());
    EXPECT_EQ(control->IsDirty(), S_FALSE);
}

TEST_F(ConnectorPropertiesTest, PutRulesShapeTheStoredValue) {
    struct PutCase {
        DISPID dispid;
        ComVariant put;
        ComVariant readBack;
    };
    // NoOfBytes clamps -5 to 0, while Timeout keeps negative values as given, down to INT32_MIN.
    const PutCase cases[] = {
        {VarnexDispId::NoOfBytes, ComVariant::FromLong(-5), ComVariant::FromLong(0)},
        {VarnexDispId::NoOfBytes, ComVariant::FromLong(64000), ComVariant::FromLong(64000)},
        {VarnexDispId::Timeout, ComVariant::FromLong(-250), ComVariant::FromLong(-250)},
        {VarnexDispId::Timeout, ComVariant::FromLong(INT32_MIN), ComVariant::FromLong(INT32_MIN)},
        // Any device type is stored, also one no device exists for.
        {VarnexDispId::IOType, ComVariant::FromLong(9), ComVariant::FromLong(9)},
        // Hosts may put numbers as text and flags as numbers: the dispatch layer converts.
        {VarnexDispId::Timeout, Text(u"1500"), ComVariant::FromLong(1500)},
        {VarnexDispId::UseDelimiter, ComVariant::FromLong(1), ComVariant::FromBool(true)},
    };
    // Each row puts and reads back on the same control, so an earlier row's value is overwritten
    // before it is checked.
    for (const PutCase& c : cases) {
        EXPECT_EQ(Put(Control(), c.dispid, c.put), S_OK) << "DISPID " << c.dispid;
        EXPECT_EQ(Describe(Get(Control(), c.dispid)), Describe(c.readBack)) << "DISPID " << c.dispid;
    }
}

// The magnitude is unsigned because INT32_MIN has no positive LONG: -250 gives 250 plus the
// negative flag, and INT32_MIN gives 2147483648.
TEST_F(ConnectorPropertiesTest, TheTimeoutKeepsMagnitudeAndSignForListenMode) {
    CConnectorProperties properties;
    ASSERT_EQ(properties.Put(VarnexDispId::Timeout, ComVariant::FromLong(-250)), S_OK);
    EXPECT_EQ(properties.TimeoutMagnitude(), 250u);
    EXPECT_TRUE(properties.TimeoutIsNegative());
    ASSERT_EQ(properties.Put(VarnexDispId::Timeout, ComVariant::FromLong(INT32_MIN)), S_OK);
    EXPECT_EQ(properties.TimeoutMagnitude(), 2147483648u);
}

TEST_F(ConnectorPropertiesTest, AFlagCountsAsSetOnlyWhenItIsMinusOne) {
    CConnectorProperties properties;
    VARIANT sloppy;
    VariantInit(&sloppy);
    sloppy.vt = VT_BOOL;
    // A VARIANT_BOOL of 1 rather than -1 is accepted by Put, yet Flag reads it as false because
    // only -1 counts as set. DTRDefault, which defaults to true, shows the set case.
    sloppy.boolVal = static_cast<VARIANT_BOOL>(1);
    ASSERT_EQ(properties.Put(VarnexDispId::RTSCTS, sloppy), S_OK);
    EXPECT_FALSE(properties.Flag(VarnexDispId::RTSCTS));
    EXPECT_TRUE(properties.Flag(VarnexDispId::DTRDefault));
}

// A put of IsOpen reports S_OK but stores nothing, sends nothing to the sink and leaves the
// control clean.
TEST_F(ConnectorPropertiesTest, PuttingIsOpenDoesNothing) {
    EXPECT_EQ(Put(Control(), VarnexDispId::IsOpen, ComVariant::FromBool(true)), S_OK);

    EXPECT_EQ(Describe(Get(Control(), VarnexDispId::IsOpen)), Describe(ComVariant::FromBool(false)));
    EXPECT_TRUE(sink->requested.empty());
    EXPECT_TRUE(sink->changed.empty());
    EXPECT_EQ(control->IsDirty(), S_FALSE);
}

// IOType 3 is the default, so putting 3 again causes no sink traffic and no dirty mark. Device, by
// contrast, sends OnChanged even for an equal text.
TEST_F(ConnectorPropertiesTest, PuttingTheCurrentDeviceTypeSkipsTheWholeProtocol) {
    EXPECT_EQ(Put(Control(), VarnexDispId::IOType, ComVariant::FromLong(3)), S_OK);
    EXPECT_TRUE(sink->requested.empty());
    EXPECT_TRUE(sink->changed.empty());
    EXPECT_EQ(control->IsDirty(), S_FALSE);

    // A text property runs the protocol even for its current value.
    EXPECT_EQ(Put(Control(), VarnexDispId::Device, Text(u"COM1")), S_OK);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{VarnexDispId::Device});
}

TEST_F(ConnectorPropertiesTest, TextsKeepNullAndEmbeddedNuls) {
    // A null BSTR comes back as null, not as an empty text; Describe prints it with variant type
    // 8, VT_BSTR.
    EXPECT_EQ(Put(Control(), VarnexDispId::Prefix, ComVariant::FromBstr(nullptr)), S_OK);
    EXPECT_EQ(Describe(Get(Control(), VarnexDispId::Prefix)), "8:(null)");

    // The explicit length keeps the middle NUL, which a constructor taking a C string would cut
    // off.
    const std::u16string withNul(u"\x02\0\x03", 3);
    EXPECT_EQ(Put(Control(), VarnexDispId::Postfix, Text(withNul)), S_OK);
    EXPECT_EQ(GetText(Control(), VarnexDispId::Postfix), withNul);
}

// Each getter checks its out pointer. TranslateErrorNo with error 5 shows that a method with an
// input argument checks it too.
TEST_F(ConnectorPropertiesTest, NullOutPointersOfGetsGiveEPointer) {
    EXPECT_EQ(control->get_Baud(nullptr), E_POINTER);
    EXPECT_EQ(control->get_IOType(nullptr), E_POINTER);
    EXPECT_EQ(control->get_Timeout(nullptr), E_POINTER);
    EXPECT_EQ(control->get_XOnXOff(nullptr), E_POINTER);
    EXPECT_EQ(control->get_IsOpen(nullptr), E_POINTER);
    EXPECT_EQ(control->TranslateErrorNo(5, nullptr), E_POINTER);
}

} // namespace
