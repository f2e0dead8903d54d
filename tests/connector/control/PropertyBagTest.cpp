/*
 * Checks the control's property-bag persistence through IPersistPropertyBag. A save writes each
 * persisted property under its name with its own type. A load puts back only the names a bag
 * holds, and a value the control refuses fails the load. The test bag below answers every read
 * with text, whatever type the reader asks for. After each load the test reads the dirty mark to
 * show when a load settles it.
 */
#include "tests/connector/control/ControlTestSupport.h"

#include "connector/control/VarnexDispIds.h"
#include "platform/com/PropertyBag.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace control_test;

// A bag that hands out a stored text whatever type the reader asks for, as a careless container
// might; the control must then refuse a value its property cannot take.
class TextOnlyBag final : public ComObject<TextOnlyBag, IPropertyBag> {
public:
    TextOnlyBag(std::u16string name, std::u16string text) : name_(std::move(name)), text_(std::move(text)) {}

    // Answers only the one stored name, and for it always returns the text as a BSTR, ignoring any
    // type set in the caller's variant. Every other name gets E_INVALIDARG.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        if (name_ != name) {
            return E_INVALIDARG;
        }
        // Clears first so whatever the caller's variant held is released before it is overwritten.
        // Detach then passes ownership of the new BSTR to the variant, and so to the caller.
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = ComBstr(text_).Detach();
        return S_OK;
    }
    // The bag is only read from, so writing is refused.
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    std::u16string name_;
    std::u16string text_;
};

// Uses EXPECT rather than ASSERT so a missing name fails the test but still returns an empty
// variant to the comparison that follows.
ComVariant ReadFromBag(PropertyBag& bag, const char16_t* name) {
    ComVariant value;
    EXPECT_EQ(bag.Read(name, &value, nullptr), S_OK) << "bag value missing";
    return value;
}

TEST(PropertyBagTest, SavingWritesOneNamedValuePerPersistedProperty) {
    ComPtr<CConnector> control = CConnector::Create();
    ComPtr<PropertyBag> bag = PropertyBag::Create();

    // The two flags ask the control to clear its dirty mark and to save all properties.
    ASSERT_EQ(control->Save(bag.Get(), 1, 1), S_OK);

    const std::vector<std::u16string> names{u"IOType",
                                            u"Device",
                                            u"Baud",
                                            u"Data",
                                            u"Stop",
                                            u"Parity",
                                            u"Host",
                                            u"Service",
                                            u"XOnXOff",
                                            u"RTSCTS",
                                            u"DTRDSR",
                                            u"NoOfBytes",
                                            u"Timeout",
                                            u"Timeout_Infinite",
                                            u"Delimiter",
                                            u"UseDelimiter",
                                            u"IncludeDelimiter",
                                            u"SendKeyStroke",
                                            u"Prefix",
                                            u"Postfix",
                                            u"IsOpen"};
    // Names() lists what was written in write order, so this also fixes the order and shows that
    // each of the twenty-one properties is written exactly once.
    EXPECT_EQ(bag->Names(), names);
    // Each value keeps its own type: IOType as a long (default 3), Timeout_Infinite as a bool, and
    // Baud as text rather than a number.
    EXPECT_EQ(Describe(ReadFromBag(*bag.Get(), u"IOType")), Describe(ComVariant::FromLong(3)));
    EXPECT_EQ(Describe(ReadFromBag(*bag.Get(), u"Timeout_Infinite")), Describe(ComVariant::FromBool(true)));
    EXPECT_EQ(Describe(ReadFromBag(*bag.Get(), u"Baud")), Describe(Text(u"9600")));
}

TEST(PropertyBagTest, ABagRoundTripsAndLeavesPropertiesItLacksAsTheyAre) {
    ComPtr<CConnector> source = CConnector::Create();
    ASSERT_EQ(Put(*source.Get(), VarnexDispId::SendKeyStrokes, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*source.Get(), VarnexDispId::Timeout, ComVariant::FromLong(-250)), S_OK);
    ASSERT_EQ(Put(*source.Get(), VarnexDispId::Service, Text(u"telnet")), S_OK);
    ComPtr<PropertyBag> bag = PropertyBag::Create();
    ASSERT_EQ(source->Save(bag.Get(), 1, 1), S_OK);

    ComPtr<CConnector> target = CConnector::Create();
    ASSERT_EQ(target->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(Describe(Get(*target.Get(), VarnexDispId::SendKeyStrokes)),
              Describe(ComVariant::FromBool(true)));
    // A negative time-out passes through the bag unchanged.
    EXPECT_EQ(GetLong(*target.Get(), VarnexDispId::Timeout), -250);
    EXPECT_EQ(GetText(*target.Get(), VarnexDispId::Service), u"telnet");
    // A completed load leaves the fresh target clean.
    EXPECT_EQ(target->IsDirty(), S_FALSE);

    // A bag that holds only a few names (and numbers as text) changes only those.
    ComPtr<PropertyBag> partial = PropertyBag::Create();
    ComVariant noOfBytes = Text(u"42");
    // The count is written as text; the 42 read back as a long shows the load converts it.
    ASSERT_EQ(partial->Write(u"NoOfBytes", &noOfBytes), S_OK);
    ComPtr<CConnector> other = CConnector::Create();
    ASSERT_EQ(Put(*other.Get(), VarnexDispId::Host, Text(u"kept")), S_OK);
    // Host was put before the load, which marks the control dirty. The bag has no Host entry, so
    // Host keeps "kept", and the load still clears the dirty mark.
    ASSERT_EQ(other->Load(partial.Get(), nullptr), S_OK);
    EXPECT_EQ(GetLong(*other.Get(), VarnexDispId::NoOfBytes), 42);
    EXPECT_EQ(GetText(*other.Get(), VarnexDispId::Host), u"kept");
    EXPECT_EQ(other->IsDirty(), S_FALSE);
}

TEST(PropertyBagTest, AValueThatCannotBePutFailsTheLoad) {
    ComPtr<TextOnlyBag> bag = TextOnlyBag::Create(u"NoOfBytes", u"many");
    ComPtr<CConnector> control = CConnector::Create();
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"300")), S_OK);

    // NoOfBytes arrives as "many", which that property cannot take, so the load reports E_FAIL.
    EXPECT_EQ(control->Load(bag.Get(), nullptr), E_FAIL);
    // The refused property keeps its default of 100.
    EXPECT_EQ(GetLong(*control.Get(), VarnexDispId::NoOfBytes), 100);
    // A failed load does not clear the dirty mark left by the earlier Put of Baud.
    EXPECT_EQ(control->IsDirty(), S_OK);
}

} // namespace
