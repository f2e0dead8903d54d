#pragma once

#include "connector/io/StateTable.h"

#include <array>
#include <cstdint>

// Bits of a parallel port's status byte, as the port's information request reports them.
inline constexpr uint8_t PARALLEL_INIT = 0x01;
inline constexpr uint8_t PARALLEL_AUTOFEED = 0x02;
inline constexpr uint8_t PARALLEL_PAPER_EMPTY = 0x04;
inline constexpr uint8_t PARALLEL_OFF_LINE = 0x08;
inline constexpr uint8_t PARALLEL_POWER_OFF = 0x10;
inline constexpr uint8_t PARALLEL_NOT_CONNECTED = 0x20;
inline constexpr uint8_t PARALLEL_BUSY = 0x40;
inline constexpr uint8_t PARALLEL_SELECTED = 0x80;

// The status byte to state codes 3000-3007, in the order states are reported.
extern const std::array<StateBit, 8> kParallelStatusTable;

// The status byte for the raw status register that Linux reads from the port (PPRSTATUS). The
// register carries five input lines: nERROR (0x08, low active), SELECT (0x10), PAPEROUT (0x20),
// nACK (0x40, low active) and BUSY (0x80, inverted by the port: the bit is set while the printer
// is NOT busy). The byte follows the lines like this:
// - all lines low (register 0x80 in its upper five bits): a printer without power, POWER_OFF only;
// - all lines high (0x78): nothing drives them but the port's pull-ups, NOT_CONNECTED only;
// - otherwise PAPER_EMPTY while PAPEROUT is high, else OFF_LINE while SELECT is low or nERROR is
//   low; BUSY while BUSY is high; SELECTED while SELECT is high.
// INIT and AUTOFEED are requests of the port's set-information call, not status, and never appear.
uint8_t ParallelStatusFromRegister(uint8_t reg);
