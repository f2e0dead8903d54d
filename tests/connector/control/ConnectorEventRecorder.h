/*
 * Gives tests a sink for the control's outgoing events that records what a host's handler would
 * see. IVarnexEventsSink is a plain IDispatch carrying the events' interface id, so it can be
 * handed to a connection point's Advise. CConnectorEventRecorder turns every Invoke into an Event
 * appended to the public events vector, then calls the optional handler with that record. Tests
 * set handler before listening to act inside an event, and read events or Count after pumping.
 */
#pragma once

#include "connector/control/VarnexClassIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ConnectionPointInterfaces.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

// The event interface as a host's sink implements it: IDispatch under the events' interface id.
struct IVarnexEventsSink : IDispatch {
    using Base = IDispatch;
    // Gives the sink the events' dispinterface id as its interface id.
    static constexpr IID kIid = DIID__IVarnexEvents;
};

// A host's _IVarnexEvents sink: records every event with its arguments and the thread it ran on,
// and runs an optional handler inside the event, as a host's handler would.
class CConnectorEventRecorder final : public ComObject<CConnectorEventRecorder, IVarnexEventsSink> {
public:
    // Only the field matching the argument's type is filled; the others keep their defaults of
    // empty text, 0 and no states.
    struct Event {
        DISPID dispid;
        std::thread::id thread;
        std::u16string text;      // OnData
        LONG error = 0;           // OnError
        std::vector<LONG> states; // OnStatusChange
    };

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        // Records the calling thread so tests can check that events arrive on the host's thread.
        Event event{member, std::this_thread::get_id(), {}, 0, {}};
        // Only calls with exactly one argument are decoded; any other count records the DISPID
        // alone.
        if (params->cArgs == 1) {
            const VARIANT& argument = params->rgvarg[0];
            if (argument.vt == VT_BSTR) {
                event.text = ComBstr::CopyOf(argument.bstrVal).View();
            } else if (argument.vt == VT_I4) {
                event.error = argument.lVal;
            } else if (argument.vt == (VT_ARRAY | VT_I4)) {
                // A VT_I4 array, as OnStatusChange passes, is unpacked into its LONG values.
                event.states = StatesOf(argument.parray);
            }
        }
        events.push_back(std::move(event));
        // The handler runs after the push, so it sees its own event as events.back() and may call
        // back into the control, such as StopListen, while this event is still running.
        if (handler) {
            handler(events.back());
        }
        return S_OK;
    }

    // Scans every recorded event: two OnData and one OnError give Count(OnData) == 2.
    size_t Count(DISPID dispid) const {
        size_t count = 0;
        for (const Event& event : events) {
            count += event.dispid == dispid ? 1 : 0;
        }
        return count;
    }

    std::vector<Event> events;
    std::function<void(const Event&)> handler;

private:
    // Reads indices 0 through the upper bound of dimension 1, so a zero-based array of N elements
    // yields N values in order.
    static std::vector<LONG> StatesOf(SAFEARRAY* array) {
        std::vector<LONG> states;
        LONG upper = -1;
        SafeArrayGetUBound(array, 1, &upper);
        for (LONG index = 0; index <= upper; ++index) {
            LONG state = 0;
            SafeArrayGetElement(array, &index, &state);
            states.push_back(state);
        }
        return states;
    }
};
