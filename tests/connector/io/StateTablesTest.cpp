/*
 * Checks the tables that turn serial event bits and modem status bits into state numbers, and the
 * map from control state codes to line functions. CollectStates goes through a table's rows in
 * order and writes one state for each row whose bit is set, up to the given capacity.
 */
#include "connector/io/SerialStateTables.h"
#include "connector/io/VxState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills capacity+1 slots with 0xDEAD so that a write past the capacity shows in the last slot,
// then keeps only the count returned; a negative capacity gets a one-slot buffer.
std::vector<uint32_t> Collect(std::span<const StateBit> table, uint32_t bits, int32_t capacity = 10) {
    std::vector<uint32_t> states(static_cast<size_t>(std::max(capacity, 0)) + 1, 0xDEAD);
    const int32_t count = CollectStates(table, bits, states.data(), capacity);
    EXPECT_EQ(states[static_cast<size_t>(std::max(capacity, 0))], 0xDEADu) << "wrote past the capacity";
    states.resize(static_cast<size_t>(count));
    return states;
}

TEST(SerialStateTables, EventsTranslateInTableRowOrder) {
    struct Case {
        uint32_t events;
        std::vector<uint32_t> states;
    };
    // States come out in the table's row order, not in bit order. EV_RXFLAG has no row, so it
    // alone yields nothing, and 0x07FD is the full mask tested below.
    const Case cases[] = {
        {0x0041, {1007, 1000}},
        {0, {}},
        {EV_RXFLAG, {}},
        {0x07FD, {1007, 1009, 1001, 1002, 1006, 1000, 1003, 1005, 1004, 1008}},
        {EV_RING | EV_CTS, {1001, 1005}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Collect(kSerialEventTable, c.events), c.states) << std::hex << c.events;
    }
}

TEST(SerialStateTables, CapacityLimitsTheRowsExamined) {
    // Rows 0 and 1 are RXCHAR and TXEMPTY: a break (row 5) is not looked at with capacity 2.
    EXPECT_EQ(Collect(kSerialEventTable, EV_RXCHAR | EV_BREAK, 2), std::vector<uint32_t>{1007});
    EXPECT_EQ(Collect(kSerialEventTable, EV_RXCHAR, 0), std::vector<uint32_t>{});
    EXPECT_EQ(Collect(kSerialEventTable, EV_RXCHAR, -3), std::vector<uint32_t>{});
}

TEST(SerialStateTables, EventMaskIsEverythingButRxFlag) {
    EXPECT_EQ(SerialEventMask(), 0x7FDu);
}

TEST(SerialStateTables, ModemStatusTranslates) {
    EXPECT_EQ(Collect(kSerialLineStatusTable, MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON),
              (std::vector<uint32_t>{1100, 1101, 1102, 1103}));
    // Bits that belong to no row add no state.
    EXPECT_EQ(Collect(kSerialLineStatusTable, MS_RLSD_ON | 0x0F), std::vector<uint32_t>{1103});
}

TEST(SerialStateTables, ControlCodesMapToTheirFunctions) {
    struct Case {
        uint32_t code;
        SerialControl function;
    };
    const Case cases[] = {
        {e_State_COM_SET_DTRCLR, SerialControl::ClrDtr},
        {e_State_COM_SET_RTSCLR, SerialControl::ClrRts},
        {e_State_COM_SET_DTRSET, SerialControl::SetDtr},
        {e_State_COM_SET_RTSSET, SerialControl::SetRts},
        {e_State_COM_SET_XOFF, SerialControl::SetXoff},
        {e_State_COM_SET_XON, SerialControl::SetXon},
        {e_State_COM_SET_BREAKCLR, SerialControl::SetBreak},
        {e_State_COM_SET_BREAKSET, SerialControl::ClrBreak},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SerialControlOf(c.code), c.function) << c.code;
    }
    // Unmapped codes give no function rather than a default one.
    for (uint32_t code : {0u, 999u, 1199u, 1208u, 1100u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(SerialControlOf(code).has_value()) << code;
    }
}

} // namespace
