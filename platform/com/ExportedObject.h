#pragma once

#include "platform/com/ComPtr.h"

#include <functional>
#include <memory>

class Apartment;

// An object made reachable from other apartments (by marshalling or through the interface table).
// Its apartment holds the reference; whoever holds this record (a marshal packet, a proxy's channel,
// a table entry) keeps the object alive, and when the last holder lets go, the reference is dropped
// on the object's own thread.
class ExportedObject : public std::enable_shared_from_this<ExportedObject> {
public:
    // On the object's thread: exports `object`, the pointer for `iid`, from the calling thread's
    // apartment. CO_E_NOTINITIALIZED without one.
    static HRESULT Create(REFIID iid, IUnknown* object, std::shared_ptr<ExportedObject>* exported);

    ExportedObject(std::shared_ptr<Apartment> apartment, uint64_t id, REFIID iid);
    ExportedObject(const ExportedObject&) = delete;
    ExportedObject& operator=(const ExportedObject&) = delete;
    ~ExportedObject();

    // The object itself on its own thread; elsewhere a proxy from the interface's proxy factory.
    HRESULT Connect(REFIID riid, void** object);
    // Runs `call` on the object's thread with the object, as a proxy call (OutgoingCall.h).
    HRESULT Call(const std::function<HRESULT(void* object)>& call) const;

private:
    std::shared_ptr<Apartment> apartment_;
    uint64_t id_;
    IID iid_;
};
