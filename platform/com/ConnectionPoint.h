#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPointInterfaces.h"

#include <mutex>
#include <vector>

// One connection point of an object, kept as a member of that object (its references are the
// object's). Sinks are called in the order they connected; a disconnected sink leaves no gap to skip,
// and cookies are never reused, so a stale cookie cannot disconnect a newer sink. Advise, Unadvise and
// the snapshot for firing are safe from any thread.
//
//     for (const auto& sink : m_events.Sinks<IDispatch>()) { sink->Invoke(...); }
class ConnectionPoint final : public IConnectionPoint {
public:
    struct Connection {
        ComPtr<IUnknown> sink; // the pointer QueryInterface gave for the point's interface
        DWORD cookie;
    };

    // `owner` is the object's IUnknown and outlives this member.
    ConnectionPoint(IConnectionPointContainer& owner, REFIID iid) : owner_(owner), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;
    ~ConnectionPoint() override = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    REFIID Iid() const { return iid_; }

    // The connected sinks, in connection order, each held for the caller; Sink must be the point's
    // interface.
    template <class Sink>
    std::vector<ComPtr<Sink>> Sinks() const {
        std::vector<ComPtr<Sink>> sinks;
        std::scoped_lock guard(lock_);
        sinks.reserve(connections_.size());
        for (const Connection& connection : connections_) {
            sinks.emplace_back(static_cast<Sink*>(connection.sink.Get()));
        }
        return sinks;
    }

private:
    IConnectionPointContainer& owner_;
    const IID iid_;
    mutable std::mutex lock_; // guards connections_ and lastCookie_
    std::vector<Connection> connections_;
    DWORD lastCookie_ = 0;
};

// The IConnectionPointContainer side: an object lists its points once and forwards
// FindConnectionPoint and EnumConnectionPoints here.
class ConnectionPointList {
public:
    explicit ConnectionPointList(std::vector<ConnectionPoint*> points) : points_(std::move(points)) {}

    HRESULT Find(REFIID riid, IConnectionPoint** point) const;
    HRESULT Enumerate(IEnumConnectionPoints** points) const;

private:
    std::vector<ConnectionPoint*> points_;
};
