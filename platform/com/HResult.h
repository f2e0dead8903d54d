/*
 * Defines HRESULT constants under COM's names, each built from its 32-bit hex value through
 * MakeHResult. The results of the dispatch table, the exported objects, the interface table and
 * the GUID parsing are all taken from this set.
 */
#pragma once

#include "platform/com/ComTypes.h"

// The HRESULTs of the object model, with COM's names and values (callers and stored traces compare
// them by number).

inline constexpr HRESULT MakeHResult(uint32_t value) {
    // Takes the code as an unsigned literal, so error codes with the high bit set can be written
    // in hex and converted to HRESULT in one place.
    return static_cast<HRESULT>(value);
}

inline constexpr HRESULT S_OK = 0;
// S_FALSE counts as success. Callers that must tell a partial result from a full one, such as
// Enumerator's Next and Skip, compare against S_OK.
inline constexpr HRESULT S_FALSE = 1;
// NOERROR and S_OK are the same value, so CLSIDFromString's NOERROR equals S_OK.
inline constexpr HRESULT NOERROR = 0;

inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeHResult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

inline constexpr HRESULT OLE_E_BLANK = MakeHResult(0x80040007);
inline constexpr HRESULT OLE_E_NOCONNECTION = MakeHResult(0x80040004);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHResult(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
inline constexpr HRESULT REGDB_E_IIDNOTREG = MakeHResult(0x80040155);
// Returned when the calling thread has no apartment, for example by ExportedObject::Create,
// Connect and RegisterInterfaceInGlobal.
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
// What CLSIDFromString returns for text that is not a braced GUID.
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = MakeHResult(0x800401FD);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106);
// What ExportedObject returns once its id no longer finds an exported object.
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108);
inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010E);
inline constexpr HRESULT RPC_S_CALLPENDING = MakeHResult(0x80010115);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
// CONNECT_E_ADVISELIMIT and SELFREG_E_CLASS share one value, so the number alone cannot tell them
// apart, and the call that returned it decides the meaning.
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802B);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHResult(0x8002801D);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
// DispatchTable's Invoke answers an unknown DISPID or kind with DISP_E_MEMBERNOTFOUND.
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
// DispatchImpl::GetTypeInfo always returns DISP_E_BADINDEX, since it offers no type information.
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000F);
