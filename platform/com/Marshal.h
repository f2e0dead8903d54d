#pragma once

#include "platform/com/StreamInterfaces.h"

#include <functional>

// Marshalling an interface to another thread's apartment.
//
// The owner thread calls CoMarshalInterThreadInterfaceInStream; the other thread (in an apartment of
// its own, CoInitialize) calls CoGetInterfaceAndReleaseStream and gets a proxy. Every call through the
// proxy runs on the owner thread while the calling thread blocks, running its own apartment's inbound
// calls meanwhile; it fails with RPC_E_DISCONNECTED once the owner's apartment has ended. The proxy's
// last Release releases the object on the owner thread (queued there; it does not wait). Unmarshalled
// on the owner thread itself, the stream gives the object.
//
// How a proxy/stub library plugs in. `platform/` knows no interface of its clients; proxies come from
// a proxy factory that a component library (the proxy/stub library) serves:
//   1. Its DllGetClassObject hands out, for the factory's class id, an object implementing
//      IProxyFactory; CreateProxy returns a proxy of the interface over the given channel.
//   2. Its DllRegisterServer registers that class id (RegisterInprocServer, ComponentRegistration.h)
//      and names it as the proxy/stub class of each interface it marshals (RegisterProxyStub).
//   3. A proxy method deep-copies its arguments (BSTRs by full length, VARIANTs with VariantCopy) and
//      sends the call through IProxyChannel::Call; CallThroughChannel below does the cast.
// Marshalling an interface without a registered proxy/stub class fails with REGDB_E_IIDNOTREG.

// The proxy's way to the object: Call runs `call` on the owner thread with the object's pointer for
// the marshalled interface and returns its result.
struct IProxyChannel : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x7E0C5C21, 0x2B3D, 0x4F0B, {0x9A, 0x61, 0x3C, 0x52, 0x1D, 0x44, 0x0E, 0x01}};

    virtual HRESULT Call(const std::function<HRESULT(void* object)>& call) = 0;
};

// Served by a proxy/stub library under the class id registered for the interface.
struct IProxyFactory : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x7E0C5C21, 0x2B3D, 0x4F0B, {0x9A, 0x61, 0x3C, 0x52, 0x1D, 0x44, 0x0E, 0x02}};

    // A proxy for `riid` that holds (AddRefs) the channel.
    virtual HRESULT CreateProxy(IProxyChannel* channel, REFIID riid, void** proxy) = 0;
};

inline constexpr const IID& IID_IProxyChannel = IProxyChannel::kIid;
inline constexpr const IID& IID_IProxyFactory = IProxyFactory::kIid;

// Runs `call(Interface*)` on the owner thread through the channel.
template <class Interface, class Call>
HRESULT CallThroughChannel(IProxyChannel& channel, Call&& call) {
    return channel.Call([&call](void* object) { return call(static_cast<Interface*>(object)); });
}

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, IUnknown* object, IStream** stream);
// Always releases the stream.
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID riid, void** object);
// Gives up a marshalled interface that will not be unmarshalled (the stream is not released).
HRESULT CoReleaseMarshalData(IStream* stream);
