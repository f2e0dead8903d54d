#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Variant.h"

// The senders of _IVarnexEvents: each calls every connected sink's IDispatch::Invoke in connection
// order with its own copy of the parameters; a sink that fails or throws does not stop the others.
// Nothing is thrown to the caller: a sink the event could not reach (no memory for its copy) is
// traced.
class CProxy_IVarnexEvents {
public:
    explicit CProxy_IVarnexEvents(ConnectionPoint& point) : point_(point) {}

    // The packet goes whole, with its full length: embedded NUL characters do not cut it.
    void Fire_OnData(BSTR data) const;
    void Fire_OnClose() const;
    void Fire_OnError(LONG hr) const;
    void Fire_OnStatusChange(const VARIANT& states) const;

private:
    // `argument` (null for none) is copied for each sink.
    void Fire(DISPID dispid, const VARIANT* argument) const;

    ConnectionPoint& point_;
};
