#pragma once

#include <cstdint>

// The line settings of a serial port as its settings string describes them, with the fields of a
// Windows device-control block. Everything is computed as the port would be configured there;
// what a Linux serial line cannot do (DTR/DSR handshake, DSR flow and sensitivity, CTS output flow
// apart from RTS handshake, RTS toggle, 1.5 stop bits, XonLim/XoffLim, queue sizes) is kept here
// for the trace and not applied.

enum class SerialParity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class SerialStopBits : uint8_t { One = 0, OneAndHalf = 1, Two = 2 };
enum class DtrControl : uint8_t { Disable = 0, Enable = 1, Handshake = 2 };
enum class RtsControl : uint8_t { Disable = 0, Enable = 1, Handshake = 2, Toggle = 3 };

struct SerialSettings {
    uint32_t BaudRate = 0;
    uint8_t ByteSize = 0;
    SerialParity Parity = SerialParity::None;
    SerialStopBits StopBits = SerialStopBits::One;

    bool fOutX = false;
    bool fInX = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    DtrControl fDtrControl = DtrControl::Disable;
    RtsControl fRtsControl = RtsControl::Disable;
    bool fDsrSensitivity = false;

    uint8_t XonChar = 0x11;
    uint8_t XoffChar = 0x13;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;

    // Driver queue sizes; 0 when none were set.
    uint32_t InputQueue = 0;
    uint32_t OutputQueue = 0;
};
