/*
 * Maps serial event and modem-status bits to state codes, and state codes to control functions.
 * The event and modem tables are read row by row by the state-collecting code. SerialEventMask ORs
 * every event row into one wait mask. SerialControlOf picks from a private table indexed by the
 * code's offset from e_State_COM_SET_Base.
 */
#include "connector/io/SerialStateTables.h"

#include "connector/io/VxState.h"

const std::array<StateBit, 10> kSerialEventTable{{
    {EV_RXCHAR, e_State_COM_EV_RXCHAR},
    {EV_TXEMPTY, e_State_COM_EV_TXEMPTY},
    {EV_CTS, e_State_COM_EV_CTS},
    {EV_DSR, e_State_COM_EV_DSR},
    {EV_RLSD, e_State_COM_EV_RLSD},
    {EV_BREAK, e_State_COM_EV_BREAK},
    {EV_ERR, e_State_COM_EV_ERR},
    {EV_RING, e_State_COM_EV_RING},
    {EV_PERR, e_State_COM_EV_PERR},
    {EV_RX80FULL, e_State_COM_EV_RX80FULL},
}};

const std::array<StateBit, 4> kSerialLineStatusTable{{
    {MS_CTS_ON, e_State_COM_GET_CTS},
    {MS_DSR_ON, e_State_COM_GET_DSR},
    {MS_RING_ON, e_State_COM_GET_RING},
    {MS_RLSD_ON, e_State_COM_GET_RSLD},
}};

namespace {

// Indexed by state code minus 1200.
constexpr std::array<SerialControl, 8> kSerialControlTable{
    SerialControl::ClrDtr,  SerialControl::ClrRts, SerialControl::SetDtr,   SerialControl::SetRts,
    SerialControl::SetXoff, SerialControl::SetXon, SerialControl::SetBreak, SerialControl::ClrBreak,
};

} // namespace

uint32_t SerialEventMask() {
    uint32_t mask = 0;
    for (const StateBit& row : kSerialEventTable) {
        mask |= row.bit;
    }
    return mask;
}

std::optional<SerialControl> SerialControlOf(uint32_t stateCode) {
    // The subtraction wraps for codes below the base, so the first test rejects those before the
    // index is used. A code 3 above the base gives index 3, SetRts; a code 8 above gives index 8,
    // which is past the table and yields nullopt.
    const uint32_t index = stateCode - e_State_COM_SET_Base;
    if (stateCode < e_State_COM_SET_Base || index >= kSerialControlTable.size()) {
        return std::nullopt;
    }
    return kSerialControlTable[index];
}
