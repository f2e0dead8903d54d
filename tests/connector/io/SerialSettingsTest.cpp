/*
 * Checks the serial settings text in both directions: building the key=value string from line
 * properties, and reading such a string back into a SerialSettings the way a port's open does.
 * Reading runs in a fixed order: the text is normalized once, its four line keys become a
 * definition string for BuildLineSettings, and the flow-control keys are then applied to the same
 * settings. Refused values, the XON/XOFF limits taken from the queue sizes and texts far longer
 * than a short buffer are covered too.
 */
#include "connector/io/SerialSettingsParser.h"
#include "connector/io/SerialSettingsString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// BuildSerialSettingsString gives exactly this for 9600/N/1/8 with no handshake, and Read turns it
// into plain 8N1 with DTR and RTS enabled, so the writer and the reader are held to the same text.
constexpr const char* kDefaultSettings =
    "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";

// Reads a settings string the way a port's open does.
SerialSettings Read(const std::string& text) {
    SerialSettings settings;
    const std::string normalized = NormalizeSerialSettings(text);
    // A false result is only reported with its text; the settings are still returned, and the flow
    // keys are applied even after a refused line value.
    EXPECT_TRUE(BuildLineSettings(SerialDefinitionString(normalized), settings)) << text;
    ApplyFlowControlKeys(normalized, settings);
    return settings;
}

TEST(SerialSettingsString, DefaultsGiveTheDocumentedString) {
    const SerialLineProperties defaults{"9600", "N", "1", "8"};
    EXPECT_EQ(BuildSerialSettingsString(defaults), kDefaultSettings);
}

TEST(SerialSettingsString, HandshakeOverridesTheLineDefault) {
    struct Case {
        bool dtrDsr, rtsCts, dtrDefault, rtsDefault;
        const char* tail;
    };
    // A handshake flag wins over its line default: dtrDsr gives odsr=on and dtr=hs whatever
    // dtrDefault is, and rtsCts gives octs=on and rts=hs. Without its flag, dtr or rts follows its
    // default as on or off, while xon and idsr stay off in every case.
    const Case cases[] = {
        {false, true, true, false, "xon=off odsr=off octs=on dtr=on rts=hs idsr=off"},
        {false, true, false, true, "xon=off odsr=off octs=on dtr=off rts=hs idsr=off"},
        {true, false, false, false, "xon=off odsr=on octs=off dtr=hs rts=off idsr=off"},
        {true, true, true, true, "xon=off odsr=on octs=on dtr=hs rts=hs idsr=off"},
    };
    for (const Case& c : cases) {
        SerialLineProperties properties{"19200", "E", "2", "7"};
        properties.dtrDsr = c.dtrDsr;
        properties.rtsCts = c.rtsCts;
        properties.dtrDefault = c.dtrDefault;
        properties.rtsDefault = c.rtsDefault;
        EXPECT_EQ(BuildSerialSettingsString(properties),
                  std::string("baud=19200 parity=E stop=2 data=7 ") + c.tail);
    }
}

// A value holding a blank or an '=' could add a key of its own to the string, so the whole string
// is refused; a trailing blank alone, as in the data value "8 ", is enough.
TEST(SerialSettingsString, RefusesTextsThatWouldInjectKeys) {
    for (const SerialLineProperties& properties : {
             SerialLineProperties{"9600 xon=on", "N", "1", "8"},
             SerialLineProperties{"9600", "N dtr=hs", "1", "8"},
             SerialLineProperties{"9600", "N", "1=2", "8"},
             SerialLineProperties{"9600", "N", "1", "8 "},
         }) {
        EXPECT_FALSE(BuildSerialSettingsString(properties).has_value())
            << properties.baud << properties.parity;
    }
}

// Keys come out upper-cased in the order BAUD, DATA, STOP, PARITY, whatever their order in the
// text, each followed by a blank; absent keys are left out, as the second case has only baud and
// parity.
TEST(SerialSettingsParser, DefinitionStringTakesTheFourLineKeysInOrder) {
    EXPECT_EQ(SerialDefinitionString(NormalizeSerialSettings(kDefaultSettings)),
              "BAUD=9600 DATA=8 STOP=1 PARITY=N ");
    EXPECT_EQ(SerialDefinitionString(NormalizeSerialSettings("parity=e baud=110")), "BAUD=110 PARITY=E ");
}

TEST(SerialSettingsParser, DefaultStringGivesPlainEightNoneOneWithDtrAndRts) {
    const SerialSettings settings = Read(kDefaultSettings);
    EXPECT_EQ(settings.BaudRate, 9600u);
    EXPECT_EQ(settings.ByteSize, 8);
    EXPECT_EQ(settings.Parity, SerialParity::None);
    EXPECT_EQ(settings.StopBits, SerialStopBits::One);
    EXPECT_FALSE(settings.fOutX);
    EXPECT_FALSE(settings.fInX);
    EXPECT_FALSE(settings.fOutxCtsFlow);
    EXPECT_FALSE(settings.fOutxDsrFlow);
    EXPECT_EQ(settings.fDtrControl, DtrControl::Enable);
    EXPECT_EQ(settings.fRtsControl, RtsControl::Enable);
    EXPECT_FALSE(settings.fDsrSensitivity);
    EXPECT_EQ(settings.XonChar, 0x11);
    EXPECT_EQ(settings.XoffChar, 0x13);
}

TEST(SerialSettingsParser, LineValues) {
    struct Case {
        const char* text;
        uint32_t baud;
        uint8_t data;
        SerialParity parity;
        SerialStopBits stop;
    };
    // Key names and parity letters are read in any case, and stop=1.5 is a value of its own.
    const Case cases[] = {
        {"baud=14400 parity=o stop=2 data=7", 14400, 7, SerialParity::Odd, SerialStopBits::Two},
        {"baud=256000 parity=M stop=1.5 data=5", 256000, 5, SerialParity::Mark, SerialStopBits::OneAndHalf},
        {"BAUD=300 PARITY=S STOP=1 DATA=6", 300, 6, SerialParity::Space, SerialStopBits::One},
        {"baud=115200 parity=e stop=1 data=8", 115200, 8, SerialParity::Even, SerialStopBits::One},
    };
    for (const Case& c : cases) {
        const SerialSettings settings = Read(c.text);
        EXPECT_EQ(settings.BaudRate, c.baud) << c.text;
        EXPECT_EQ(settings.ByteSize, c.data) << c.text;
        EXPECT_EQ(settings.Parity, c.parity) << c.text;
        EXPECT_EQ(settings.StopBits, c.stop) << c.text;
    }
}

TEST(SerialSettingsParser, RefusesValuesALineCannotTake) {
    // An empty, non-numeric, zero or negative baud is refused, as are data=4 and data=9, stop=3,
    // an unknown parity letter and a spelled-out parity word.
    for (const char* text : {"baud= parity=N stop=1 data=8", "baud=fast", "baud=0", "data=9", "data=4",
                             "stop=3", "parity=X", "parity=NONE", "baud=-9600"}) {
        SerialSettings settings;
        EXPECT_FALSE(BuildLineSettings(SerialDefinitionString(NormalizeSerialSettings(text)), settings))
            << text;
    }
}

TEST(SerialSettingsParser, FlowControlKeys) {
    struct Case {
        const char* text;
        bool outX, inX, cts, dsr, dsrSensitivity;
        DtrControl dtr;
        RtsControl rts;
    };
    // xon=on turns on both XON/XOFF directions, and idsr=on sets DSR sensitivity; an unknown value
    // such as dtr=maybe leaves DTR at Disable, the same as when dtr is absent.
    const Case cases[] = {
        {"xon=on", true, true, false, false, false, DtrControl::Disable, RtsControl::Disable},
        {"xon=off octs=on rts=hs", false, false, true, false, false, DtrControl::Disable,
         RtsControl::Handshake},
        {"odsr=on dtr=hs idsr=on", false, false, false, true, true, DtrControl::Handshake,
         RtsControl::Disable},
        {"rts=tg dtr=on", false, false, false, false, false, DtrControl::Enable, RtsControl::Toggle},
        {"rts=off dtr=maybe", false, false, false, false, false, DtrControl::Disable, RtsControl::Disable},
    };
    for (const Case& c : cases) {
        const SerialSettings settings = Read(c.text);
        EXPECT_EQ(settings.fOutX, c.outX) << c.text;
        EXPECT_EQ(settings.fInX, c.inX) << c.text;
        EXPECT_EQ(settings.fOutxCtsFlow, c.cts) << c.text;
        EXPECT_EQ(settings.fOutxDsrFlow, c.dsr) << c.text;
        EXPECT_EQ(settings.fDsrSensitivity, c.dsrSensitivity) << c.text;
        EXPECT_EQ(settings.fDtrControl, c.dtr) << c.text;
        EXPECT_EQ(settings.fRtsControl, c.rts) << c.text;
    }
}

TEST(SerialSettingsParser, AbsentFlowKeysKeepTheirFlags) {
    SerialSettings settings;
    // Flags that the text does not name survive ApplyFlowControlKeys, so it changes only the keys
    // present.
    settings.fOutX = settings.fInX = true;
    settings.fRtsControl = RtsControl::Handshake;
    ApplyFlowControlKeys(NormalizeSerialSettings("dtr=on"), settings);
    EXPECT_TRUE(settings.fOutX);
    EXPECT_TRUE(settings.fInX);
    EXPECT_EQ(settings.fRtsControl, RtsControl::Handshake);
    EXPECT_EQ(settings.fDtrControl, DtrControl::Enable);
}

TEST(SerialSettingsParser, XonAndXoffLimitsFollowTheInputQueue) {
    struct Case {
        uint32_t input;
        uint16_t xoffLim, xonLim;
    };
    // The expected limits are four fifths and one fifth of the input queue, cut to whole bytes:
    // 32768 gives 26214 and 6553, 4096 gives 3276 and 819.
    for (const Case c : {Case{0x8000, 26214, 6553}, Case{4096, 3276, 819}}) {
        SerialSettings settings;
        SetQueueSizes(settings, c.input, c.input);
        EXPECT_EQ(settings.XoffLim, c.xoffLim) << c.input;
        EXPECT_EQ(settings.XonLim, c.xonLim) << c.input;
    }
}

TEST(SerialSettingsParser, LongSettingsAreReadWhole) {
    // Nothing is cut at a fixed buffer size: the keys after 2000 blanks still count.
    const std::string text = "baud=1200" + std::string(2000, ' ') + "data=7 xon=on";
    const SerialSettings settings = Read(text);
    EXPECT_EQ(settings.BaudRate, 1200u);
    EXPECT_EQ(settings.ByteSize, 7);
    EXPECT_TRUE(settings.fOutX);
}

} // namespace
