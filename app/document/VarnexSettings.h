#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

#include <cstdint>
#include <utility>

// The connection and packet settings that the acquisition gives the connector (element "Varnex").
// IOType holds an e_DeviceType value; values other than serial, TCP/IP and Bluetooth are kept
// and written back unchanged.
class CVarnexSettings {
public:
    CVarnexSettings();
    CVarnexSettings(const CVarnexSettings&) = default;
    CVarnexSettings& operator=(const CVarnexSettings&) = default;
    virtual ~CVarnexSettings() = default;

    void SetDefaults();
    // Every field from its attribute; an invalid element gives the attribute-missing defaults.
    void Load(MRBXmlLib::XmlDOMNode& element);
    // 0, or the code of the first attribute that could not be written.
    int32_t Save(MRBXmlLib::XmlDOMNode& element) const;

    plx::CAStr GetBaud() const { return Baud; }
    plx::CAStr GetData() const { return Data; }
    plx::CAStr GetStop() const { return Stop; }
    plx::CAStr GetParity() const { return Parity; }
    plx::CAStr GetHost() const { return Host; }
    plx::CAStr GetService() const { return Service; }
    plx::CAStr GetBTHHost() const { return BTHHost; }
    plx::CAStr GetBTHService() const { return BTHService; }
    plx::CAStr GetDelimiter() const { return Delimiter; }
    void SetBaud(plx::CAStr value) { Baud = std::move(value); }
    void SetData(plx::CAStr value) { Data = std::move(value); }
    void SetStop(plx::CAStr value) { Stop = std::move(value); }
    void SetParity(plx::CAStr value) { Parity = std::move(value); }
    void SetHost(plx::CAStr value) { Host = std::move(value); }
    void SetService(plx::CAStr value) { Service = std::move(value); }
    void SetBTHHost(plx::CAStr value) { BTHHost = std::move(value); }
    void SetBTHService(plx::CAStr value) { BTHService = std::move(value); }
    void SetDelimiter(plx::CAStr value) { Delimiter = std::move(value); }

    plx::CAStr Baud;
    int32_t IOType;
    int32_t COMPort;
    plx::CAStr Data;
    plx::CAStr Stop;
    plx::CAStr Parity;
    plx::CAStr Host;
    plx::CAStr Service;
    int32_t KeepAlive;
    int32_t KeepAliveTime;
    plx::CAStr BTHHost;
    plx::CAStr BTHService;
    int32_t XOnXOff;
    int32_t RtsCts;
    int32_t DtrDsr;
    int32_t Recover;
    int32_t NoOfBytes;
    int32_t Timeout;
    int32_t Timeout_Infinite;
    int32_t UseDelimiter;
    int32_t IncludeDelimiter;
    plx::CAStr Delimiter;
    int32_t ConnectionRetries;
    int32_t ConnectionRetryDelay;
    int32_t TraceLevel;
};
