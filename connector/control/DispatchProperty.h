#pragma once

#include "platform/com/Dispatch.h"

// Property access by DISPID through IDispatch::Invoke, the way persistence and containers reach a
// control's properties (so its get and put rules apply).

// The value of a property; the caller owns what `value` holds afterwards.
HRESULT GetDispatchProperty(IDispatch& object, DISPID dispid, VARIANT* value);

// Puts a value (borrowed for the call); the put's own result, S_FALSE of a veto included.
HRESULT PutDispatchProperty(IDispatch& object, DISPID dispid, VARIANT& value);
