#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPointInterfaces.h"

#include <vector>

// A container's property-notification sink: records what the control asks and tells, and
// refuses changes of one DISPID when told to (as a container vetoing an edit does).
class PropertyNotifyRecorder final : public ComObject<PropertyNotifyRecorder, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID member) override {
        changed.push_back(member);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID member) override {
        requested.push_back(member);
        return member == vetoed ? S_FALSE : S_OK;
    }

    std::vector<DISPID> requested;
    std::vector<DISPID> changed;
    DISPID vetoed = DISPID_UNKNOWN;
};
