/*
 * Exports a COM object from the calling thread's apartment under a numeric id, and lets holders of
 * the record reach it from any thread. Create asks for the `iid` pointer and hands it to the
 * apartment, which holds that reference. Connect gives the object itself on the owner thread and a
 * factory-made proxy elsewhere. Call looks the object up by id on its own thread for each call.
 * The destructor gives the id back, directly on the owner thread or through a posted task from any
 * other.
 */
#include "platform/com/ExportedObject.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/OutgoingCall.h"
#include "platform/com/ProxyChannel.h"
#include "platform/com/ProxyFactories.h"

HRESULT ExportedObject::Create(REFIID iid, IUnknown* object, std::shared_ptr<ExportedObject>* exported) {
    if (object == nullptr || exported == nullptr) {
        return E_POINTER;
    }
    auto apartment = CurrentThreadApartment();
    if (!apartment) {
        return CO_E_NOTINITIALIZED;
    }
    ComPtr<IUnknown> typed;
    // The stored pointer is the one for `iid`, so `Call` passes the callee the interface that the
    // proxy factory for `iid_` expects.
    HRESULT hr = object->QueryInterface(iid, typed.ReceiveVoid());
    if (FAILED(hr)) {
        return hr;
    }
    const uint64_t id = apartment->Export(std::move(typed));
    // A zero id is reported the same way as having no apartment.
    if (id == 0) {
        return CO_E_NOTINITIALIZED;
    }
    *exported = std::make_shared<ExportedObject>(std::move(apartment), id, iid);
    return S_OK;
}

ExportedObject::ExportedObject(std::shared_ptr<Apartment> apartment, uint64_t id, REFIID iid)
    : apartment_(std::move(apartment)), id_(id), iid_(iid) {}

ExportedObject::~ExportedObject() {
    if (apartment_->IsOwnerThread()) {
        apartment_->Unexport(id_);
        return;
    }
    // Queued without waiting; an apartment that has ended released the object already.
    Apartment* apartment = apartment_.get();
    apartment_->PostTask([apartment, id = id_] { apartment->Unexport(id); });
}

HRESULT ExportedObject::Connect(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (apartment_->IsOwnerThread()) {
        // No proxy is needed on the owner thread. Once the id has been unexported, the lookup
        // comes back empty and the caller gets RPC_E_DISCONNECTED.
        ComPtr<IUnknown> exported = apartment_->Exported(id_);
        return exported ? exported->QueryInterface(riid, object) : RPC_E_DISCONNECTED;
    }
    if (!CurrentThreadApartment()) {
        return CO_E_NOTINITIALIZED;
    }
    // The proxy factory is chosen by `iid_`, so only that interface or IUnknown can be proxied.
    if (riid != iid_ && riid != IID_IUnknown) {
        return E_NOINTERFACE;
    }
    ComPtr<IProxyFactory> factory;
    HRESULT hr = FindProxyFactory(iid_, &factory);
    if (FAILED(hr)) {
        return hr;
    }
    // The channel keeps this record, and through it the exported object, alive for as long as the
    // proxy lives. shared_from_this needs the record to be owned by a shared_ptr, as Create makes
    // it.
    auto channel = ProxyChannel::Create(shared_from_this());
    return factory->CreateProxy(channel.Get(), riid, object);
}

HRESULT ExportedObject::Call(const std::function<HRESULT(void* object)>& call) const {
    Apartment& apartment = *apartment_;
    const uint64_t id = id_;
    return CallInApartment(apartment, [&apartment, id, &call] {
        // The lookup happens inside the apartment's turn, so a call that arrives after Unexport
        // gets RPC_E_DISCONNECTED instead of a released object.
        ComPtr<IUnknown> object = apartment.Exported(id);
        return object ? call(object.Get()) : RPC_E_DISCONNECTED;
    });
}
