/*
 * Runs listen mode with key strokes on. Each packet from the line is typed into the focused
 * window, framed by the prefix and a decoded postfix, before it is queued for the host.
 */
#include "connector/control/VarnexDispIds.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/packets/ListeningControlTest.h"
#include "tests/platform/x11/KeyReceiver.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using namespace control_test;
using x11_test::KeyReceiver;
using ListenTypingX11Test = ListeningControlTest;

TEST_F(ListenTypingX11Test, TheReceiveThreadTypesEveryPacketWithPrefixAndPostfix) {
    ASSERT_TRUE(x11_test::SetLayout("us"));
    KeyReceiver receiver;
    ASSERT_EQ(Put(*control_, VarnexDispId::UseDelimiter, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::SendKeyStrokes, ComVariant::FromBool(true)), S_OK);
    ASSERT_EQ(Put(*control_, VarnexDispId::Prefix, Text(u"[")), S_OK);
    // The postfix is an escape text: \r arrives both as an Enter press and as a CR in the packet.
    ASSERT_EQ(Put(*control_, VarnexDispId::Postfix, Text(u"\\r")), S_OK);
    ASSERT_EQ(control_->Open(), S_OK);
    ASSERT_EQ(control_->StartListen(), S_OK);
    line_.Send("aB\r\n");
    const auto presses = receiver.WaitForPresses(4);
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(KeyReceiver::TextOf({presses.begin(), presses.begin() + 3}), "[aB");
    EXPECT_EQ(presses[3].keysym, static_cast<unsigned long>(XK_Return));
    // The packet is typed before it is queued, and still reaches the host.
    ASSERT_TRUE(PumpUntil([&] { return !Packets().empty(); }));
    // The packet keeps the prefix and the decoded postfix; the line's \r\n delimiter is not part
    // of it.
    EXPECT_EQ(Packets()[0], u"[aB\r");
    // Meanwhile the host may not type.
    ComBstr text(u"x");
    LONG sent = 0;
    EXPECT_EQ(control_->EmulateKeys(text.Get(), 1, 0, &sent), E_ACCESSDENIED);
    EXPECT_EQ(control_->StopListen(), S_OK);
}

} // namespace
