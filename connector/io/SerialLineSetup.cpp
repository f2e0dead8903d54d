#include "connector/io/SerialLineSetup.h"

#include "connector/io/SerialTermios.h"

#include <cerrno>

namespace {

bool RtsHandshake(const SerialSettings& settings) {
    return settings.fRtsControl == RtsControl::Handshake;
}

SerialLineConfig LineConfigOf(const SerialSettings& settings) {
    SerialLineConfig config{};
    config.baudRate = settings.BaudRate;
    config.dataBits = settings.ByteSize;
    config.parity = static_cast<uint8_t>(settings.Parity);
    // A line has one or two stop bits; 1.5 runs as 2.
    config.twoStopBits = settings.StopBits != SerialStopBits::One;
    config.xonXoffOutput = settings.fOutX;
    config.xonXoffInput = settings.fInX;
    // Linux has one switch for CTS output flow and RTS input handshake.
    config.rtsCtsFlow = settings.fOutxCtsFlow || RtsHandshake(settings);
    config.xonChar = settings.XonChar;
    config.xoffChar = settings.XoffChar;
    return config;
}

// Raises or drops a modem line; a port without modem lines keeps none to set.
int SetLine(int fd, CSerialPortOps& ops, SerialControl function) {
    const int error = ops.Control(fd, function);
    return error == ENOTTY ? 0 : error;
}

int ApplyModemLines(int fd, const SerialSettings& settings, CSerialPortOps& ops) {
    // DTR handshake is not available; the line is held up so the peer sees the port ready.
    const bool dtrOn = settings.fDtrControl != DtrControl::Disable;
    if (const int error = SetLine(fd, ops, dtrOn ? SerialControl::SetDtr : SerialControl::ClrDtr)) {
        return error;
    }
    if (RtsHandshake(settings)) {
        return 0; // the driver drives RTS
    }
    // RTS toggle is not available; RTS rests low as it does between transmissions.
    const bool rtsOn = settings.fRtsControl == RtsControl::Enable;
    return SetLine(fd, ops, rtsOn ? SerialControl::SetRts : SerialControl::ClrRts);
}

void Append(std::string& list, const char* name) {
    if (!list.empty()) {
        list += ' ';
    }
    list += name;
}

} // namespace

int ApplySerialSettings(int fd, const SerialSettings& settings, CSerialPortOps& ops) {
    if (settings.BaudRate == 0 || settings.ByteSize < 5 || settings.ByteSize > 8) {
        return EINVAL;
    }
    const SerialLineConfig config = LineConfigOf(settings);
    if (const int error = SerialApplyLineConfig(fd, &config)) {
        return error;
    }
    return ApplyModemLines(fd, settings, ops);
}

std::string UnsupportedSerialSettings(const SerialSettings& settings) {
    std::string list;
    if (settings.StopBits == SerialStopBits::OneAndHalf) {
        Append(list, "stop=1.5");
    }
    if (settings.fOutxDsrFlow) {
        Append(list, "odsr=on");
    }
    if (settings.fDsrSensitivity) {
        Append(list, "idsr=on");
    }
    if (settings.fDtrControl == DtrControl::Handshake) {
        Append(list, "dtr=hs");
    }
    if (settings.fRtsControl == RtsControl::Toggle) {
        Append(list, "rts=tg");
    }
    if (settings.fOutxCtsFlow != RtsHandshake(settings)) {
        Append(list, settings.fOutxCtsFlow ? "octs=on without rts=hs" : "rts=hs without octs=on");
    }
    return list;
}
