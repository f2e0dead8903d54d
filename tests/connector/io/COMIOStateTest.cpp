/*
 * Tests how CCOMIO's SetState turns numeric state codes into serial-line controls, and how
 * GetState reports the modem lines. Most tests open the port through OpenPort, which injects a
 * CFakePortOps so the controls the port issues are recorded and the modem status can be scripted,
 * while a pseudo-terminal supplies a real descriptor to open. Tests that build CCOMIO with no
 * argument get the pseudo-terminal's own answers instead.
 */
#include "connector/io/COMIO.h"
#include "connector/io/VxState.h"
#include "tests/connector/io/FakePortOps.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kDefaultSettings =
    "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";

// Opens a port over a fresh pseudo-terminal with the fake, and counts the controls the open itself
// issued so each test sees only its own.
struct OpenPort {
    OpenPort() {
        auto ops = std::make_unique<CFakePortOps>();
        // Taken before the move, because `ops` is empty afterwards; tests reach the fake only
        // through this pointer.
        fake = ops.get();
        port = std::make_unique<CCOMIO>(std::move(ops));
        EXPECT_EQ(port->Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
        // Whatever controls Open issued are counted here, and Controls() skips that many.
        opened = fake->Controls().size();
    }
    // The controls carried out since the open.
    std::vector<SerialControl> Controls() {
        const auto all = fake->Controls();
        // Drops the first `opened` entries. For example, if the open recorded 2 controls and the
        // test then raised RTS, this returns just {SetRts}.
        return {all.begin() + static_cast<ptrdiff_t>(opened), all.end()};
    }

    // Declared first, so it is built before the port that opens its slave path and destroyed after
    // it.
    CPseudoTerminal pty;
    CFakePortOps* fake = nullptr;
    std::unique_ptr<CCOMIO> port;
    size_t opened = 0;
};

// With no fake, break and XON/XOFF go to the pseudo-terminal itself; only the results are checked,
// not the line.
TEST(COMIOState, BreakGoesOnAndOffOnARealLine) {
    CPseudoTerminal pty;
    CCOMIO port;
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    const uint32_t on[] = {e_State_COM_SET_BREAKCLR};
    const uint32_t off[] = {e_State_COM_SET_BREAKSET};
    EXPECT_EQ(port.SetState(on, 1), S_OK);
    EXPECT_EQ(port.SetState(off, 1), S_OK);
    const uint32_t flow[] = {e_State_COM_SET_XOFF, e_State_COM_SET_XON};
    EXPECT_EQ(port.SetState(flow, 2), S_OK);
}

TEST(COMIOState, SetStateAppliesCodesInOrderAndStopsAtAnIllegalOne) {
    OpenPort open;
    // By the mapping test below, 1203 raises RTS and 1202 raises DTR; 999 is no known code, so
    // SetState stops there with E_INVALIDARG.
    const uint32_t codes[] = {1203, 999, 1202};
    EXPECT_EQ(open.port->SetState(codes, 3), E_INVALIDARG);
    // RTS was raised before the illegal code; DTR after it was not.
    EXPECT_EQ(open.Controls(), std::vector<SerialControl>{SerialControl::SetRts});
}

TEST(COMIOState, SetStateMapsEveryControlCode) {
    OpenPort open;
    // The codes are deliberately out of numeric order, to show they are applied in the order
    // given.
    const uint32_t codes[] = {1200, 1201, 1202, 1203, 1206, 1207, 1204, 1205};
    EXPECT_EQ(open.port->SetState(codes, 8), S_OK);
    const std::vector<SerialControl> expected = {
        SerialControl::ClrDtr,   SerialControl::ClrRts,   SerialControl::SetDtr,  SerialControl::SetRts,
        SerialControl::SetBreak, SerialControl::ClrBreak, SerialControl::SetXoff, SerialControl::SetXon,
    };
    EXPECT_EQ(open.Controls(), expected);
    // A null array with a count of zero is accepted as doing nothing.
    EXPECT_EQ(open.port->SetState(nullptr, 0), S_OK);
}

TEST(COMIOState, GetStateReportsTheModemLines) {
    OpenPort open;
    // CTS and RLSD are on, DSR and RING are off: GetState lists one code per line that is on, here
    // 1100 and 1103.
    open.fake->modemStatus = MS_CTS_ON | MS_RLSD_ON;
    uint32_t states[8];
    int32_t count = 8;
    ASSERT_EQ(open.port->GetState(states, &count), S_OK);
    EXPECT_EQ(std::vector<uint32_t>(states, states + count), (std::vector<uint32_t>{1100, 1103}));
    // A null count pointer is refused with E_POINTER.
    EXPECT_EQ(open.port->GetState(states, nullptr), E_POINTER);

    open.fake->modemError = EIO; // the port went away
    count = 8;
    // Unlike ENOTTY (last test), EIO fails the call with 0x80070005, the value the wait tests name
    // kAccessDenied, and sets count to zero.
    EXPECT_EQ(open.port->GetState(states, &count), static_cast<HRESULT>(0x80070005));
    EXPECT_EQ(count, 0);
}

TEST(COMIOState, APortWithoutModemLinesHasNoLineStates) {
    // A pseudo-terminal answers the modem-status request with ENOTTY.
    CPseudoTerminal pty;
    CCOMIO port;
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    uint32_t states[8];
    int32_t count = 8;
    // ENOTTY counts as having no modem lines: the call succeeds with zero states rather than
    // failing.
    EXPECT_EQ(port.GetState(states, &count), S_OK);
    EXPECT_EQ(count, 0);
}

} // namespace
