#pragma once

#include "platform/com/ComPtr.h"

// The Global Interface Table: one per process, made with CoCreateInstance(CLSID_StdGlobalInterfaceTable,
// ..., IID_IGlobalInterfaceTable, ...). An interface registered on its own thread can be taken from
// any thread by its cookie: on that same thread as the object itself, on another as a proxy (which
// needs the interface's proxy factory, Marshal.h). The table holds the object until the cookie is
// revoked; the reference is dropped on the object's own thread.
struct IGlobalInterfaceTable : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // CO_E_NOTINITIALIZED when the calling thread has no apartment.
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) = 0;
    // E_INVALIDARG for a cookie that is not (or no longer) registered.
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) = 0;
};

inline constexpr const IID& IID_IGlobalInterfaceTable = IGlobalInterfaceTable::kIid;

// The process's table (what CoCreateInstance hands out for CLSID_StdGlobalInterfaceTable).
ComPtr<IGlobalInterfaceTable> GetGlobalInterfaceTable();
