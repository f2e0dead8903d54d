#include "app/document/VarnexSettings.h"

#include "app/document/SettingsAttributes.h"

namespace {

constexpr uint32_t kHighestTraceLevel = 5;

} // namespace

CVarnexSettings::CVarnexSettings() {
    SetDefaults();
}

void CVarnexSettings::SetDefaults() {
    Baud = "9600";
    IOType = 3;
    COMPort = 1;
    Data = "8";
    Stop = "1";
    Parity = "N";
    Host = "localhost";
    Service = "80";
    KeepAlive = 1;
    KeepAliveTime = 60000;
    BTHHost = "00:00:00:00:00:00";
    BTHService = "0";
    XOnXOff = 1;
    RtsCts = 1;
    DtrDsr = 1;
    Recover = 1;
    NoOfBytes = 100;
    Timeout = 100;
    Timeout_Infinite = 0;
    UseDelimiter = 0;
    IncludeDelimiter = 0;
    Delimiter = "";
    ConnectionRetries = 5;
    ConnectionRetryDelay = 1000;
    TraceLevel = 0;
}

void CVarnexSettings::Load(MRBXmlLib::XmlDOMNode& element) {
    using namespace settings;
    Baud = ReadText(element, "Baud", "9600");
    IOType = ReadNumber(element, "IOType", 3);
    COMPort = ReadNumber(element, "COMPort", 1);
    Data = ReadText(element, "Data", "8");
    Stop = ReadText(element, "Stop", "1");
    Parity = ReadText(element, "Parity", "N");
    Host = ReadText(element, "Host", "localhost");
    Service = ReadText(element, "Service", "80");
    KeepAlive = ReadFlag(element, "KeepAlive", 1);
    KeepAliveTime = ReadNumber(element, "KeepAliveTime", 60000);
    BTHHost = ReadText(element, "BTHHost", "00:00:00:00:00:00");
    BTHService = ReadText(element, "BTHService", "0");
    // A file without the handshake and recovery flags predates them: they were off then.
    XOnXOff = ReadFlag(element, "XOnXOff", 0);
    RtsCts = ReadFlag(element, "RtsCts", 0);
    DtrDsr = ReadFlag(element, "DtrDsr", 0);
    Recover = ReadFlag(element, "Recover", 0);
    NoOfBytes = ReadNumber(element, "NoOfBytes", 100);
    Timeout = ReadNumber(element, "Timeout", 100);
    Timeout_Infinite = ReadFlag(element, "Timeout_Infinite", 0);
    UseDelimiter = ReadFlag(element, "UseDelimiter", 0);
    IncludeDelimiter = ReadFlag(element, "IncludeDelimiter", 0);
    Delimiter = ReadText(element, "Delimiter", "");
    ConnectionRetries = ReadNumber(element, "ConnectionRetries", 5);
    ConnectionRetryDelay = ReadNumber(element, "ConnectionRetryDelay", 1000);
    TraceLevel = ReadNumber(element, "TraceLevel", 0);
    if (static_cast<uint32_t>(TraceLevel) > kHighestTraceLevel) {
        TraceLevel = 0;
    }
}

int32_t CVarnexSettings::Save(MRBXmlLib::XmlDOMNode& element) const {
    settings::CAttributeWriter writer(element);
    writer.Text("Baud", Baud.c_str())
        .Number("IOType", IOType)
        .Number("COMPort", COMPort)
        .Text("Data", Data.c_str())
        .Text("Stop", Stop.c_str())
        .Text("Parity", Parity.c_str())
        .Text("Host", Host.c_str())
        .Text("Service", Service.c_str())
        .Flag("KeepAlive", KeepAlive)
        .Number("KeepAliveTime", KeepAliveTime)
        .Text("BTHHost", BTHHost.c_str())
        .Text("BTHService", BTHService.c_str())
        .Flag("XOnXOff", XOnXOff)
        .Flag("RtsCts", RtsCts)
        .Flag("DtrDsr", DtrDsr)
        .Flag("Recover", Recover)
        .Number("NoOfBytes", NoOfBytes)
        .Number("Timeout", Timeout)
        .Flag("Timeout_Infinite", Timeout_Infinite)
        .Flag("UseDelimiter", UseDelimiter)
        .Flag("IncludeDelimiter", IncludeDelimiter)
        .Text("Delimiter", Delimiter.c_str())
        .Number("ConnectionRetries", ConnectionRetries)
        .Number("ConnectionRetryDelay", ConnectionRetryDelay)
        .Number("TraceLevel", TraceLevel);
    return writer.Result();
}
