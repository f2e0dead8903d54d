#include "connector/control/Connector.h"

#include "connector/control/VarnexDispIds.h"

// The members of IVarnex as IDispatch offers them, in the order of the interface, each with its
// help string. Hosts depend on every DISPID here.

namespace {

using Members = DispatchBinder<CConnector>;

constexpr DispatchMember kVarnexMembers[] = {
    // "Methode AboutBox"
    Members::Bind<&CConnector::AboutBox>(u"AboutBox", VarnexDispId::AboutBox, DISPATCH_METHOD),
    // "Baud Rate"
    Members::Bind<&CConnector::get_Baud>(u"Baud", VarnexDispId::Baud, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Baud>(u"Baud", VarnexDispId::Baud, DISPATCH_PROPERTYPUT),
    // "Type of I/O Communication"
    Members::Bind<&CConnector::get_IOType>(u"IOType", VarnexDispId::IOType, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_IOType>(u"IOType", VarnexDispId::IOType, DISPATCH_PROPERTYPUT),
    // "Specifies: Path and Filename of a File / Serial Port / Parallel Port"
    Members::Bind<&CConnector::get_Device>(u"Device", VarnexDispId::Device, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Device>(u"Device", VarnexDispId::Device, DISPATCH_PROPERTYPUT),
    // "Number of Data Bits (RS232)"
    Members::Bind<&CConnector::get_Data>(u"Data", VarnexDispId::Data, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Data>(u"Data", VarnexDispId::Data, DISPATCH_PROPERTYPUT),
    // "Number of Stop Bits (RS232)"
    Members::Bind<&CConnector::get_Stop>(u"Stop", VarnexDispId::Stop, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Stop>(u"Stop", VarnexDispId::Stop, DISPATCH_PROPERTYPUT),
    // "Use Parity Bit (RS232)"
    Members::Bind<&CConnector::get_Parity>(u"Parity", VarnexDispId::Parity, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Parity>(u"Parity", VarnexDispId::Parity, DISPATCH_PROPERTYPUT),
    // get "Hostname of the TCP/IP Server", put "Hostname of the TCP/IP server"
    Members::Bind<&CConnector::get_Host>(u"Host", VarnexDispId::Host, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Host>(u"Host", VarnexDispId::Host, DISPATCH_PROPERTYPUT),
    // "Service (short form or port number of the service)"
    Members::Bind<&CConnector::get_Service>(u"Service", VarnexDispId::Service, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Service>(u"Service", VarnexDispId::Service, DISPATCH_PROPERTYPUT),
    // "Use XOn/XOff Software Handshake"
    Members::Bind<&CConnector::get_XOnXOff>(u"XOnXOff", VarnexDispId::XOnXOff, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_XOnXOff>(u"XOnXOff", VarnexDispId::XOnXOff, DISPATCH_PROPERTYPUT),
    // "Use RTS/CTS Hardware Handshake"
    Members::Bind<&CConnector::get_RTSCTS>(u"RTSCTS", VarnexDispId::RTSCTS, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_RTSCTS>(u"RTSCTS", VarnexDispId::RTSCTS, DISPATCH_PROPERTYPUT),
    // "Use DTR/DSR Hardware Handshake"
    Members::Bind<&CConnector::get_DTRDSR>(u"DTRDSR", VarnexDispId::DTRDSR, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_DTRDSR>(u"DTRDSR", VarnexDispId::DTRDSR, DISPATCH_PROPERTYPUT),
    // "Number of Bytes to send with OnData"
    Members::Bind<&CConnector::get_NoOfBytes>(u"NoOfBytes", VarnexDispId::NoOfBytes, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_NoOfBytes>(u"NoOfBytes", VarnexDispId::NoOfBytes, DISPATCH_PROPERTYPUT),
    // "Timeout for Listen Mode in milliseconds"
    Members::Bind<&CConnector::get_Timeout>(u"Timeout", VarnexDispId::Timeout, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Timeout>(u"Timeout", VarnexDispId::Timeout, DISPATCH_PROPERTYPUT),
    // "No Timeout (Timeout = infinite)"
    Members::Bind<&CConnector::get_Timeout_Infinite>(u"Timeout_Infinite", VarnexDispId::Timeout_Infinite,
                                                     DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Timeout_Infinite>(u"Timeout_Infinite", VarnexDispId::Timeout_Infinite,
                                                     DISPATCH_PROPERTYPUT),
    // "Delimiter String"
    Members::Bind<&CConnector::get_Delimiter>(u"Delimiter", VarnexDispId::Delimiter, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Delimiter>(u"Delimiter", VarnexDispId::Delimiter, DISPATCH_PROPERTYPUT),
    // "Search for Delimiter Character(s)"
    Members::Bind<&CConnector::get_UseDelimiter>(u"UseDelimiter", VarnexDispId::UseDelimiter,
                                                 DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_UseDelimiter>(u"UseDelimiter", VarnexDispId::UseDelimiter,
                                                 DISPATCH_PROPERTYPUT),
    // "Include or Extract Delimiter from Data (include=true)"
    Members::Bind<&CConnector::get_IncludeDelimiter>(u"IncludeDelimiter", VarnexDispId::IncludeDelimiter,
                                                     DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_IncludeDelimiter>(u"IncludeDelimiter", VarnexDispId::IncludeDelimiter,
                                                     DISPATCH_PROPERTYPUT),
    // "Simulate Keystrokes from incoming Data"
    Members::Bind<&CConnector::get_SendKeyStrokes>(u"SendKeyStrokes", VarnexDispId::SendKeyStrokes,
                                                   DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_SendKeyStrokes>(u"SendKeyStrokes", VarnexDispId::SendKeyStrokes,
                                                   DISPATCH_PROPERTYPUT),
    // "Connection State (open=true)"
    Members::Bind<&CConnector::get_IsOpen>(u"IsOpen", VarnexDispId::IsOpen, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_IsOpen>(u"IsOpen", VarnexDispId::IsOpen, DISPATCH_PROPERTYPUT),
    // "Translate State Enumeration to Text"
    Members::Bind<&CConnector::get_StateAsTxt>(u"StateAsTxt", VarnexDispId::StateAsTxt, DISPATCH_PROPERTYGET),
    // get "Prefix String for Data received with OnData Event (may contain escape sequences)",
    // put "Rrefix String for Data received with OnData Event (may contain escape sequences)"
    Members::Bind<&CConnector::get_Prefix>(u"Prefix", VarnexDispId::Prefix, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Prefix>(u"Prefix", VarnexDispId::Prefix, DISPATCH_PROPERTYPUT),
    // "Postfix String for Data received with OnData Event (may contain escape sequences)"
    Members::Bind<&CConnector::get_Postfix>(u"Postfix", VarnexDispId::Postfix, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_Postfix>(u"Postfix", VarnexDispId::Postfix, DISPATCH_PROPERTYPUT),
    // "Default State of DTR Line"
    Members::Bind<&CConnector::get_DTRDefault>(u"DTRDefault", VarnexDispId::DTRDefault, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_DTRDefault>(u"DTRDefault", VarnexDispId::DTRDefault, DISPATCH_PROPERTYPUT),
    // "Default State of RTS Line"
    Members::Bind<&CConnector::get_RTSDefault>(u"RTSDefault", VarnexDispId::RTSDefault, DISPATCH_PROPERTYGET),
    Members::Bind<&CConnector::put_RTSDefault>(u"RTSDefault", VarnexDispId::RTSDefault, DISPATCH_PROPERTYPUT),
    // "Open a Connection with the Current Settings."
    Members::Bind<&CConnector::Open>(u"Open", VarnexDispId::Open, DISPATCH_METHOD),
    // "Receive a specific number of Bytes within the Timeout period."
    Members::Bind<&CConnector::Read>(u"Read", VarnexDispId::Read, DISPATCH_METHOD),
    // "Send a specific number of Bytes within the Timeout period."
    Members::Bind<&CConnector::Write>(u"Write", VarnexDispId::Write, DISPATCH_METHOD),
    // "Close the current Connection."
    Members::Bind<static_cast<HRESULT (CConnector::*)()>(&CConnector::Close)>(u"Close", VarnexDispId::Close,
                                                                              DISPATCH_METHOD),
    // "Start Listen Mode (enable OnData event)"
    Members::Bind<&CConnector::StartListen>(u"StartListen", VarnexDispId::StartListen, DISPATCH_METHOD),
    // "Stop Listen mode (disable OnData event)"
    Members::Bind<&CConnector::StopListen>(u"StopListen", VarnexDispId::StopListen, DISPATCH_METHOD),
    // "Open the Property Dialog."
    Members::Bind<&CConnector::PropertyDialog>(u"PropertyDialog", VarnexDispId::PropertyDialog,
                                               DISPATCH_METHOD),
    // "Translate Error Number to Description"
    Members::Bind<&CConnector::TranslateErrorNo>(u"TranslateErrorNo", VarnexDispId::TranslateErrorNo,
                                                 DISPATCH_METHOD),
    // "Set Debug Level (0 .. no debug, (1-5) .. debug level 1 (error only) to 5 (trace all)"
    Members::Bind<&CConnector::SetDebugLevel>(u"SetDebugLevel", VarnexDispId::SetDebugLevel, DISPATCH_METHOD),
    // "Get Line- or Communication States"
    Members::Bind<&CConnector::GetStates>(u"GetStates", VarnexDispId::GetStates, DISPATCH_METHOD),
    // "Get State from Variant Array"
    Members::Bind<&CConnector::GetStateFromArray>(u"GetStateFromArray", VarnexDispId::GetStateFromArray,
                                                  DISPATCH_METHOD),
    // "Get Size of Variant Array"
    Members::Bind<&CConnector::GetStateArraySize>(u"GetStateArraySize", VarnexDispId::GetStateArraySize,
                                                  DISPATCH_METHOD),
    // "Set Line- or Communication States by Array"
    Members::Bind<&CConnector::SetStates>(u"SetStates", VarnexDispId::SetStates, DISPATCH_METHOD),
    // "Set (change) one single Line or Communication State"
    Members::Bind<&CConnector::SetSingleState>(u"SetSingleState", VarnexDispId::SetSingleState,
                                               DISPATCH_METHOD),
    // "Return the Number of Bytes read during last Read operation"
    Members::Bind<&CConnector::GetNoOfBytesRead>(u"GetNoOfBytesRead", VarnexDispId::GetNoOfBytesRead,
                                                 DISPATCH_METHOD),
    // "Clear Input Buffer"
    Members::Bind<&CConnector::ClearBuffer>(u"ClearBuffer", VarnexDispId::ClearBuffer, DISPATCH_METHOD),
    // "Code Page for Unicode-MultiByte conversion (ANSI=Default)"
    Members::Bind<&CConnector::UseCodePage>(u"UseCodePage", VarnexDispId::UseCodePage, DISPATCH_METHOD),
    // "Send Virtual Key Strokes based on Input String"
    Members::Bind<&CConnector::EmulateKeys>(u"EmulateKeys", VarnexDispId::EmulateKeys, DISPATCH_METHOD),
    // "Escape Zero Bytes with Backslash 0 (OnData Event)"
    Members::Bind<&CConnector::EscapeZeroBytes>(u"EscapeZeroBytes", VarnexDispId::EscapeZeroBytes,
                                                DISPATCH_METHOD),
};

} // namespace

std::span<const DispatchMember> CConnector::DispatchMembers() {
    return kVarnexMembers;
}
