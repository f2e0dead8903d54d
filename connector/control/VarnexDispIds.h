/*
 * Gives the dispatch numbers used to bind IVarnex's members and to fire the _IVarnexEvents events.
 */
#pragma once

#include "platform/com/ComTypes.h"

// The DISPIDs of IVarnex and _IVarnexEvents. Hosts call the control by these numbers only,
// so they are the control's contract with every host, the program included.
namespace VarnexDispId {

// This is the standard OLE stock DISPID for AboutBox, not one of the control's own numbers.
inline constexpr DISPID AboutBox = -552;
// The member numbers are not contiguous, since 7, 11, 25 and 27 are unused here; a new member
// needs a number that no existing member holds.
inline constexpr DISPID IOType = 1;
inline constexpr DISPID Device = 2;
inline constexpr DISPID Baud = 3;
inline constexpr DISPID Data = 4;
inline constexpr DISPID Stop = 5;
inline constexpr DISPID Parity = 6;
inline constexpr DISPID Host = 8;
inline constexpr DISPID Service = 9;
inline constexpr DISPID Open = 10;
inline constexpr DISPID Read = 12;
inline constexpr DISPID Write = 13;
inline constexpr DISPID Close = 14;
inline constexpr DISPID StartListen = 15;
inline constexpr DISPID StopListen = 16;
inline constexpr DISPID XOnXOff = 17;
inline constexpr DISPID RTSCTS = 18;
inline constexpr DISPID DTRDSR = 19;
inline constexpr DISPID NoOfBytes = 20;
inline constexpr DISPID Timeout = 21;
inline constexpr DISPID Timeout_Infinite = 22;
inline constexpr DISPID Delimiter = 23;
inline constexpr DISPID UseDelimiter = 24;
inline constexpr DISPID IncludeDelimiter = 26;
inline constexpr DISPID SendKeyStrokes = 28;
inline constexpr DISPID PropertyDialog = 29;
inline constexpr DISPID TranslateErrorNo = 30;
inline constexpr DISPID Prefix = 31;
inline constexpr DISPID Postfix = 32;
inline constexpr DISPID SetDebugLevel = 33;
inline constexpr DISPID IsOpen = 34;
inline constexpr DISPID GetStates = 35;
inline constexpr DISPID SetStates = 36;
inline constexpr DISPID StateAsTxt = 37;
inline constexpr DISPID GetNoOfBytesRead = 38;
inline constexpr DISPID GetStateFromArray = 39;
inline constexpr DISPID GetStateArraySize = 40;
inline constexpr DISPID SetSingleState = 41;
inline constexpr DISPID DTRDefault = 42;
inline constexpr DISPID RTSDefault = 43;
inline constexpr DISPID ClearBuffer = 44;
inline constexpr DISPID UseCodePage = 45;
inline constexpr DISPID EmulateKeys = 46;
inline constexpr DISPID EscapeZeroBytes = 47;

} // namespace VarnexDispId

namespace VarnexEventDispId {

// Event numbers are in a space of their own: OnData's 1 goes to sinks of _IVarnexEvents and does
// not clash with IOType's 1.
inline constexpr DISPID OnData = 1;
inline constexpr DISPID OnClose = 2;
inline constexpr DISPID OnError = 3;
inline constexpr DISPID OnStatusChange = 4;

} // namespace VarnexEventDispId
