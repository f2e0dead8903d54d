#pragma once

#include "connector/io/StateTable.h"

#include <array>
#include <cstdint>
#include <optional>

// Event bits of a serial port's event word, as its waits report them.
inline constexpr uint32_t EV_RXCHAR = 0x0001;
inline constexpr uint32_t EV_RXFLAG = 0x0002;
inline constexpr uint32_t EV_TXEMPTY = 0x0004;
inline constexpr uint32_t EV_CTS = 0x0008;
inline constexpr uint32_t EV_DSR = 0x0010;
inline constexpr uint32_t EV_RLSD = 0x0020;
inline constexpr uint32_t EV_BREAK = 0x0040;
inline constexpr uint32_t EV_ERR = 0x0080;
inline constexpr uint32_t EV_RING = 0x0100;
inline constexpr uint32_t EV_PERR = 0x0200;
inline constexpr uint32_t EV_RX80FULL = 0x0400;

// Modem status bits of a serial port.
inline constexpr uint32_t MS_CTS_ON = 0x10;
inline constexpr uint32_t MS_DSR_ON = 0x20;
inline constexpr uint32_t MS_RING_ON = 0x40;
inline constexpr uint32_t MS_RLSD_ON = 0x80;

// The control functions a serial port carries out (numbered as the port's escape functions).
enum class SerialControl : uint32_t {
    SetXoff = 1,
    SetXon = 2,
    SetRts = 3,
    ClrRts = 4,
    SetDtr = 5,
    ClrDtr = 6,
    SetBreak = 8,
    ClrBreak = 9,
};

// Serial events to state codes 1000-1009, in the order states are reported.
extern const std::array<StateBit, 10> kSerialEventTable;
// Modem status to state codes 1100-1103.
extern const std::array<StateBit, 4> kSerialLineStatusTable;

// Every event the event table knows: what a serial wait waits for (all but EV_RXFLAG).
uint32_t SerialEventMask();

// The control function of a state code 1200-1207; nothing for any other code.
std::optional<SerialControl> SerialControlOf(uint32_t stateCode);
