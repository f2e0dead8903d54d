/*
 * Maps the port's raw status register to the status byte, whose bits kParallelStatusTable turns
 * into state codes.
 */
#include "connector/io/ParallelStatus.h"

#include "connector/io/VxState.h"

#include <linux/parport.h>

// Table order is the order in which state codes are reported, from INIT (0x01) to SELECTED (0x80).
const std::array<StateBit, 8> kParallelStatusTable{{
    {PARALLEL_INIT, e_State_PAR_GET_INIT},
    {PARALLEL_AUTOFEED, e_State_PAR_GET_AUTOFEED},
    {PARALLEL_PAPER_EMPTY, e_State_PAR_GET_PAPER_EMPTY},
    {PARALLEL_OFF_LINE, e_State_PAR_GET_OFF_LINE},
    {PARALLEL_POWER_OFF, e_State_PAR_GET_POWER_OFF},
    {PARALLEL_NOT_CONNECTED, e_State_PAR_GET_NOT_CONNECTED},
    {PARALLEL_BUSY, e_State_PAR_GET_BUSY},
    {PARALLEL_SELECTED, e_State_PAR_GET_SELECTED},
}};

namespace {

// Only these five bits are lines; the rest of the register is masked off.
constexpr uint8_t kInputLines = PARPORT_STATUS_ERROR | PARPORT_STATUS_SELECT | PARPORT_STATUS_PAPEROUT |
                                PARPORT_STATUS_ACK | PARPORT_STATUS_BUSY;
// The register with every input line low, and with every one high (BUSY is inverted).
constexpr uint8_t kAllLinesLow = PARPORT_STATUS_BUSY;
constexpr uint8_t kAllLinesHigh = kInputLines & ~PARPORT_STATUS_BUSY;

} // namespace

uint8_t ParallelStatusFromRegister(uint8_t reg) {
    const uint8_t lines = reg & kInputLines;
    // Example: reg 0x87 masks to 0x80, which means all lines are low, so the result is POWER_OFF
    // alone.
    if (lines == kAllLinesLow) {
        return PARALLEL_POWER_OFF;
    }
    if (lines == kAllLinesHigh) {
        return PARALLEL_NOT_CONNECTED;
    }
    const bool selected = (lines & PARPORT_STATUS_SELECT) != 0;
    // nERROR is low active, so a clear bit means a fault.
    const bool fault = (lines & PARPORT_STATUS_ERROR) == 0;
    uint8_t status = 0;
    if ((lines & PARPORT_STATUS_PAPEROUT) != 0) {
        status |= PARALLEL_PAPER_EMPTY;
    } else if (!selected || fault) {
        status |= PARALLEL_OFF_LINE;
    }
    if ((lines & PARPORT_STATUS_BUSY) == 0) {
        status |= PARALLEL_BUSY;
    }
    if (selected) {
        status |= PARALLEL_SELECTED;
    }
    return status;
}
