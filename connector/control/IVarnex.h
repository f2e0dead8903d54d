/*
 * Declares IVarnex, the control's dual interface: a table of pure virtual members derived from
 * IDispatch, so C++ hosts may call them directly. Each property is a get_ that fills an
 * out-pointer and a put_ that takes the value, and each member returns an HRESULT. IsOpen is a
 * get/put pair like the others, and get_StateAsTxt has no put. Methods such as Read, Write and
 * GetStates return their results through out-pointers.
 */
#pragma once

#include "connector/control/DeviceType.h"
#include "connector/io/VxState.h"
#include "platform/com/Dispatch.h"

// The control's dual interface. Hosts written in C++ may call it through this function table;
// scripting hosts and the program call the same members through IDispatch by DISPID
// (VarnexDispId). The order of the functions is the interface's contract.
struct IVarnex : IDispatch {
    using Base = IDispatch;
    // The interface's IID, which hosts ask for; hosts built against this function table depend on
    // it matching the table.
    static constexpr IID kIid{0x43DED33C, 0x5DE6, 0x4E3C, {0xA0, 0x31, 0xE8, 0x5C, 0xF2, 0xA6, 0xB0, 0x2C}};

    virtual HRESULT AboutBox() = 0;
    virtual HRESULT get_Baud(BSTR* pVal) = 0;
    virtual HRESULT put_Baud(BSTR newVal) = 0;
    // The device kind travels as e_DeviceType, which hosts see as VT_I4.
    virtual HRESULT get_IOType(e_DeviceType* pVal) = 0;
    virtual HRESULT put_IOType(e_DeviceType newVal) = 0;
    virtual HRESULT get_Device(BSTR* pVal) = 0;
    virtual HRESULT put_Device(BSTR newVal) = 0;
    virtual HRESULT get_Data(BSTR* pVal) = 0;
    virtual HRESULT put_Data(BSTR newVal) = 0;
    virtual HRESULT get_Stop(BSTR* pVal) = 0;
    virtual HRESULT put_Stop(BSTR newVal) = 0;
    virtual HRESULT get_Parity(BSTR* pVal) = 0;
    virtual HRESULT put_Parity(BSTR newVal) = 0;
    virtual HRESULT get_Host(BSTR* pVal) = 0;
    virtual HRESULT put_Host(BSTR newVal) = 0;
    virtual HRESULT get_Service(BSTR* pVal) = 0;
    virtual HRESULT put_Service(BSTR newVal) = 0;
    virtual HRESULT get_XOnXOff(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_XOnXOff(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_RTSCTS(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_RTSCTS(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_DTRDSR(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DTRDSR(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_NoOfBytes(LONG* pVal) = 0;
    virtual HRESULT put_NoOfBytes(LONG newVal) = 0;
    virtual HRESULT get_Timeout(LONG* pVal) = 0;
    virtual HRESULT put_Timeout(LONG newVal) = 0;
    virtual HRESULT get_Timeout_Infinite(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Timeout_Infinite(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Delimiter(BSTR* pVal) = 0;
    virtual HRESULT put_Delimiter(BSTR newVal) = 0;
    virtual HRESULT get_UseDelimiter(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_UseDelimiter(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_IncludeDelimiter(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IncludeDelimiter(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_SendKeyStrokes(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SendKeyStrokes(VARIANT_BOOL newVal) = 0;
    // IsOpen is a property pair like the stored ones, but it is not kept in the stored property
    // table.
    virtual HRESULT get_IsOpen(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsOpen(VARIANT_BOOL newVal) = 0;
    // A get with an argument: the state to describe comes in, and its text goes out through pVal.
    virtual HRESULT get_StateAsTxt(etag_VX_State eState, BSTR* pVal) = 0;
    virtual HRESULT get_Prefix(BSTR* pVal) = 0;
    virtual HRESULT put_Prefix(BSTR newVal) = 0;
    virtual HRESULT get_Postfix(BSTR* pVal) = 0;
    virtual HRESULT put_Postfix(BSTR newVal) = 0;
    virtual HRESULT get_DTRDefault(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DTRDefault(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_RTSDefault(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_RTSDefault(VARIANT_BOOL newVal) = 0;
    virtual HRESULT Open() = 0;
    // Read needs an open control and a count of at least 1, and returns the text converted from
    // the bytes it got.
    virtual HRESULT Read(LONG nBytesToRead, LONG nTimeOut, BSTR* bstrData) = 0;
    // Write sends at most nBytesToWrite characters, with a negative count sending all of them, and
    // puts the byte count, or -1 on failure, in *nBytesWritten.
    virtual HRESULT Write(LONG nBytesToWrite, LONG nTimeOut, BSTR bstrData, LONG* nBytesWritten) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT StartListen() = 0;
    virtual HRESULT StopListen() = 0;
    virtual HRESULT PropertyDialog() = 0;
    virtual HRESULT TranslateErrorNo(LONG hr, BSTR* strDesc) = 0;
    virtual HRESULT SetDebugLevel(LONG nLevel) = 0;
    // The VARIANT filled here is what GetStateFromArray and GetStateArraySize take back to index
    // and size.
    virtual HRESULT GetStates(VARIANT* pStates) = 0;
    virtual HRESULT GetStateFromArray(LONG nIndex, VARIANT vStates, etag_VX_State* peState) = 0;
    virtual HRESULT GetStateArraySize(VARIANT vStates, LONG* pnSize) = 0;
    virtual HRESULT SetStates(VARIANT vStates) = 0;
    virtual HRESULT SetSingleState(etag_VX_State eState) = 0;
    virtual HRESULT GetNoOfBytesRead(LONG* nBytesLastRead) = 0;
    virtual HRESULT ClearBuffer() = 0;
    virtual HRESULT UseCodePage(UINT nCodePage) = 0;
    virtual HRESULT EmulateKeys(BSTR bstrData, LONG bTransEsc, LONG nIntCharDelay, LONG* nKeysSent) = 0;
    virtual HRESULT EscapeZeroBytes(VARIANT_BOOL bEscape) = 0;
};

// A reference to kIid under the usual IID_ name, so the GUID is written only once.
inline constexpr const IID& IID_IVarnex = IVarnex::kIid;
