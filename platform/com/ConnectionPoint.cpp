/*
 * Implements one connection point and the list an object forwards its container calls to. Advise,
 * Unadvise and EnumConnections take lock_ around connections_ and lastCookie_. Enumerators get a
 * copied snapshot, so later connects and disconnects never change an enumeration in progress. The
 * HandOut overloads turn stored items into what the enumerators hand out, each with its own
 * reference. AddRef and Release on a point go to the owning object, so a held point keeps the
 * whole object alive.
 */
#include "platform/com/ConnectionPoint.h"

#include "platform/com/ComBoundary.h"
#include "platform/com/Enumerator.h"

#include <algorithm>

namespace {

// CopyTo adds a reference, so each CONNECTDATA owns one on its sink, which the receiver must
// release.
CONNECTDATA HandOut(const ConnectionPoint::Connection& connection) {
    CONNECTDATA data{nullptr, connection.cookie};
    connection.sink.CopyTo(&data.pUnk);
    return data;
}

IConnectionPoint* HandOut(const ComPtr<IConnectionPoint>& point) {
    IConnectionPoint* copy = nullptr;
    point.CopyTo(&copy);
    return copy;
}

using ConnectionEnumerator = Enumerator<IEnumConnections, ConnectionPoint::Connection, CONNECTDATA, HandOut>;
using PointEnumerator =
    Enumerator<IEnumConnectionPoints, ComPtr<IConnectionPoint>, IConnectionPoint*, HandOut>;

} // namespace

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (iid == nullptr) {
        return E_POINTER;
    }
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (container == nullptr) {
        return E_POINTER;
    }
    // The container is returned with a reference of its own, which the caller releases.
    owner_.AddRef();
    *container = &owner_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (sink == nullptr || cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    // Storing the pointer QueryInterface gave for iid_, rather than the sink as passed, is what
    // lets Sinks static_cast it to the point's interface.
    ComPtr<IUnknown> typed;
    if (FAILED(sink->QueryInterface(iid_, typed.ReceiveVoid()))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    return ComBoundary([&] {
        std::scoped_lock guard(lock_);
        // The connection is pushed with lastCookie_ + 1 before the counter advances, so if
        // push_back throws, neither lastCookie_ nor *cookie changes. Cookies start at 1, so the 0
        // written on failure never names a connection.
        connections_.push_back({std::move(typed), lastCookie_ + 1});
        *cookie = ++lastCookie_;
        return S_OK;
    });
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    ComPtr<IUnknown> released;
    {
        std::scoped_lock guard(lock_);
        auto found =
            std::find_if(connections_.begin(), connections_.end(),
                         [cookie](const Connection& connection) { return connection.cookie == cookie; });
        if (found == connections_.end()) {
            return CONNECT_E_NOCONNECTION;
        }
        released = std::move(found->sink);
        connections_.erase(found);
    }
    // `released` goes out of scope here, outside the lock: the sink's Release may call back.
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (connections == nullptr) {
        return E_POINTER;
    }
    return ComBoundary([&] {
        std::scoped_lock guard(lock_);
        *connections =
            ConnectionEnumerator::Create(std::make_shared<const std::vector<Connection>>(connections_))
                .Detach();
        return S_OK;
    });
}

HRESULT ConnectionPointList::Find(REFIID riid, IConnectionPoint** point) const {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    // The first point with the requested interface wins; on no match *point stays null.
    for (ConnectionPoint* candidate : points_) {
        if (candidate->Iid() == riid) {
            candidate->AddRef();
            *point = candidate;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointList::Enumerate(IEnumConnectionPoints** points) const {
    if (points == nullptr) {
        return E_POINTER;
    }
    // points_ is set only by the constructor, so it is read here without a lock; each ComPtr in
    // the snapshot holds a reference, which lands on the owning object.
    return ComBoundary([&] {
        auto snapshot = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
        for (ConnectionPoint* point : points_) {
            snapshot->emplace_back(point);
        }
        *points = PointEnumerator::Create(std::move(snapshot)).Detach();
        return S_OK;
    });
}
